// The Composer's tool list with the real tools registered: the drawers hold their members in
// order, the lift tool is made but listed nowhere, the names come from the
// tools' string list.
#include <gtest/gtest.h>

#include <vector>

#include "app/toolpalette/ToolDrawer.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tools/create/ComposerTools.h"

namespace {

// Checks how the registered tools are arranged in the Composer. SetUp registers them before the
// base class builds the tool set, since tools registered later would not be in it. The one test
// then walks the top-level list through nextInList, reads each drawer's contents through Members,
// and looks tools up by id to compare their names and pictures. The comparisons are by exact
// order, so adding or moving a tool means changing the expected lists.
class ComposerToolListTest : public camtest::CameraViewTest {
protected:
    void SetUp() override {
        RegisterComposerTools(); // before the tool set is made
        CameraViewTest::SetUp();
    }
    static std::vector<OSIType> Members(OSIType drawerId) {
        std::vector<OSIType> ids;
        // The cast gives null both for an unknown id and for a tool that is not a drawer.
        // GoogleTest's ASSERT macros need a function returning void, so the failure is noted with
        // EXPECT and an empty list is returned, which then fails the caller's comparison too.
        auto* drawer = dynamic_cast<ToolDrawer*>(Tool::FindTool(drawerId));
        EXPECT_NE(drawer, nullptr);
        if (!drawer) return ids;
        // The drawer gives no count here; a null from MemberAtIndex marks the end.
        for (int32_t i = 0; Tool* t = drawer->MemberAtIndex(i); ++i)
            ids.push_back(t->id);
        return ids;
    }
};

TEST_F(ComposerToolListTest, DrawersAndTheirMembers) {
    std::vector<OSIType> listed;
    // The limit of 100 stops the walk should the list ever loop back on itself; the overlong
    // result would then fail the comparison.
    for (const Tool* t = composer->GetToolList(); t && listed.size() < 100; t = t->nextInList)
        listed.push_back(t->id);
    // A drawer appears here under its own id and its members do not: ctnl is listed, ctLP is not.
    EXPECT_EQ(listed, (std::vector<OSIType>{"ctSE"_4cc, "ctcx"_4cc, "ctox"_4cc, "ctnl"_4cc,
                                            "ctnm"_4cc, "ctBS"_4cc, "ctnw"_4cc, "ctVS"_4cc,
                                            "ctbo"_4cc, "ctmm"_4cc, "cthi"_4cc, "ctLC"_4cc}));
    // The lights in the order parallel, radial, spot; the first is what the drawer shows.
    EXPECT_EQ(Members("ctnl"_4cc), (std::vector<OSIType>{"ctLP"_4cc, "ctLR"_4cc, "ctLS"_4cc}));
    EXPECT_EQ(Tool::FindTool("ctnl"_4cc)->ActiveTool(), Tool::FindTool("ctLP"_4cc));
    EXPECT_EQ(Members("ctbo"_4cc), (std::vector<OSIType>{"ctNA"_4cc, "ctNS"_4cc, "ctNI"_4cc}));
    EXPECT_EQ(Members("ctmm"_4cc), (std::vector<OSIType>{"ctHD"_4cc, "ctHQ"_4cc, "ctHW"_4cc,
                                                         "ctHE"_4cc, "ctHI"_4cc, "ctHF"_4cc,
                                                         "ctHM"_4cc}));
    EXPECT_EQ(Members("cthi"_4cc), (std::vector<OSIType>{"ctIL"_4cc, "ctIU"_4cc, "ctIF"_4cc}));
    // The subdivision-surface tool is made but in no list.
    Tool* tinTool = Tool::FindTool("ctTS"_4cc);
    // Needed before the loop: the loop never sees a null t, so a missing tool would pass as being
    // in no list.
    ASSERT_NE(tinTool, nullptr);
    for (const Tool* t = composer->GetToolList(); t; t = t->nextInList)
        EXPECT_NE(t, tinTool);
    EXPECT_EQ(Members("ctcx"_4cc), (std::vector<OSIType>{"ctCO"_4cc, "ctCP"_4cc, "ctCD"_4cc,
                                                         "ctCT"_4cc, "ctCZ"_4cc, "ctCB"_4cc}));
    // Ids differ by letter case, so ctOX and ctOx are separate tools and both belong in this
    // drawer.
    EXPECT_EQ(Members("ctox"_4cc),
              (std::vector<OSIType>{"ctOM"_4cc, "ctOX"_4cc, "ctOY"_4cc, "ctOZ"_4cc, "ctOR"_4cc,
                                    "ctOB"_4cc, "ctOx"_4cc, "ctOy"_4cc, "ctOz"_4cc, "ctOS"_4cc,
                                    "ctOD"_4cc}));
    // The mesh drawer in its order so far; its head, the sphere, is what it shows.
    EXPECT_EQ(Members("ctnm"_4cc), (std::vector<OSIType>{"ctMS"_4cc, "ctMC"_4cc, "ctMB"_4cc,
                                                         "ctMN"_4cc, "ctMT"_4cc, "ctMP"_4cc,
                                                         "ctMF"_4cc, "ctMV"_4cc}));
    EXPECT_EQ(Tool::FindTool("ctnm"_4cc)->ActiveTool(), Tool::FindTool("ctMS"_4cc));
    EXPECT_EQ(Members("ctnw"_4cc), (std::vector<OSIType>{"ctWS"_4cc, "ctWC"_4cc, "ctWB"_4cc,
                                                         "ctWN"_4cc, "ctWT"_4cc, "ctWV"_4cc}));
    EXPECT_EQ(Tool::FindTool("ctnw"_4cc)->ActiveTool(), Tool::FindTool("ctWS"_4cc));
    Tool* lift = Tool::FindTool("ctOL"_4cc);
    // Stops the test here if the tool was not made, as its owner is read on the next line.
    ASSERT_NE(lift, nullptr);
    EXPECT_NE(lift->owner, Tool::FindTool("ctox"_4cc)); // in no drawer
    for (const Tool* t = composer->GetToolList(); t; t = t->nextInList)
        EXPECT_NE(t, lift);
    // Names from string list 212; drawers have no picture of their own.
    struct Named {
        OSIType id;
        const char* name;
    };
    const Named names[] = {{"ctcx"_4cc, "Camera Tools"}, {"ctox"_4cc, "Object Tools"},
                           {"ctCO"_4cc, "Orbit Camera"}, {"ctCB"_4cc, "Bank Camera"},
                           {"ctOL"_4cc, "Lift"},         {"ctOD"_4cc, "Drop to Floor"},
                           {"ctOS"_4cc, "Scale"},        {"ctnm"_4cc, "Meshes"},
                           {"ctMS"_4cc, "Sphere"},       {"ctMC"_4cc, "Cylinder"},
                           {"ctMB"_4cc, "Cube"},         {"ctMN"_4cc, "Cone"},
                           {"ctMT"_4cc, "Torus"},        {"ctMP"_4cc, "Plane"},
                           {"ctMF"_4cc, "Text"},         {"ctBS"_4cc, "BioSphere"},
                           {"ctnw"_4cc, "Wax Primitives"}, {"ctWS"_4cc, "Wax Sphere"},
                           {"ctWC"_4cc, "Wax Cylinder"}, {"ctWB"_4cc, "Wax Cube"},
                           {"ctWN"_4cc, "Wax Cone"},     {"ctWT"_4cc, "Wax Torus"},
                           {"ctWV"_4cc, "Convert to Wax"}, {"ctnl"_4cc, "Lights"},
                           {"ctLP"_4cc, "Parallel Light"}, {"ctLR"_4cc, "Radial Light"},
                           {"ctLS"_4cc, "Spot Light"},   {"ctVS"_4cc, "Smoke"},
                           {"ctLC"_4cc, "Renderer"}};
    for (const Named& n : names) {
        Tool* t = Tool::FindTool(n.id);
        // A missing tool ends the whole test at this point. The picture checks below use FindTool
        // results without testing them, which works because their ids also stand in this table; an
        // id added there needs a row here.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name.Std(), n.name);
    }
    EXPECT_EQ(Tool::FindTool("ctox"_4cc)->picture, nullptr);
    EXPECT_EQ(Tool::FindTool("ctnm"_4cc)->picture, nullptr);
    EXPECT_EQ(Tool::FindTool("ctnw"_4cc)->picture, nullptr);
    EXPECT_EQ(Tool::FindTool("ctnl"_4cc)->picture, nullptr);
    // The counterpart to the drawers above: these are single tools, and each must have a picture
    // of its own.
    for (OSIType id : {"ctOD"_4cc, "ctMS"_4cc, "ctMC"_4cc, "ctMB"_4cc, "ctMN"_4cc, "ctMT"_4cc,
                       "ctMP"_4cc, "ctMF"_4cc, "ctBS"_4cc, "ctWS"_4cc, "ctWC"_4cc, "ctWB"_4cc,
                       "ctWN"_4cc, "ctWT"_4cc, "ctWV"_4cc, "ctLP"_4cc, "ctLR"_4cc, "ctLS"_4cc,
                       "ctVS"_4cc, "ctLC"_4cc})
        EXPECT_NE(Tool::FindTool(id)->picture, nullptr);
}

} // namespace
