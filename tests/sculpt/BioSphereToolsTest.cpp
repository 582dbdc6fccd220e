// The blob tools on a BioSphere being edited, seen through the identity view (view and object
// coordinates agree): select and its beep, move with and without a selection, the radius,
// energy and oblateness scales and their clamps, the direction handle, picking ties, and the
// add tool's blob and undo step, also when its release never comes.
#include <cmath>
#include <vector>

#include "geometry/blob/BioSphere.h"
#include "geometry/blob/BioSphereKF.h"
#include "platform/host/Host.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tools/blob/BioSphereTools.h"

namespace viewtest {
namespace {

// Each test starts from a BioSphere with two blobs, stored in keys at times 0 and 1 and opened for
// editing. Tests read the live blob list on the object, and the lists inside the keys to see what
// a gesture stored.
class BioSphereToolsTest : public ModelViewTest {
protected:
    void SetUp() override {
        RegisterBioSphereTools();
        ModelViewTest::SetUp();
        blob = BioSphere::Create();
        ASSERT_NE(blob, nullptr);
        // Two blobs: the newer at (100, 0, 0) first in the list, the default at the origin.
        ASSERT_EQ(blob->AddElement(), 0);
        // Moved before the keys are recorded, so both keys start with this blob at x = 100, well
        // clear of the one at the origin.
        blob->elements->centre = {100.0f, 0.0f, 0.0f};
        ASSERT_EQ(blob->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        ASSERT_EQ(blob->SetKeyFrameAt(1.0f, kKeyPartsAll), 0);
        ASSERT_EQ(blob->BeginEditing(), 0);
        tools->SetEditedObject(blob); // undo acts on the edited object only
        // Starts the undo history afresh once the edited object is set, so the Undo calls in a
        // test reach only steps that test made.
        ASSERT_EQ(UndoReset(), 0);
    }
    void TearDown() override {
        // The edited object goes back to the base fixture's sphere before the blob is deleted;
        // otherwise the tools would be left pointing at freed memory.
        tools->SetEditedObject(sphere);
        delete blob;
        ModelViewTest::TearDown();
    }
    // The id must have four characters, packed with the first in the top byte. An unknown id, or a
    // tool of another class, records a failure and returns null without stopping the test.
    template <class T> T* Find(const char* id) {
        auto* t = dynamic_cast<T*>(Tool::FindTool(OSIType(
            uint32_t(id[0]) << 24 | uint32_t(id[1]) << 16 | uint32_t(id[2]) << 8 | uint32_t(id[3]))));
        EXPECT_NE(t, nullptr) << id;
        return t;
    }
    // Press at (x0, y0), drags through the points, release; answers the press's result.
    int32_t Gesture(Tool* tool, float x0, float y0, std::vector<OSIVector3> drags = {},
                    bool release = true) {
        // The context is a fixture member because a gesture may be left open: the test can then
        // pass the same context to MouseUp, or start a second press with it.
        c.object = blob;
        c.viewMatrix.SetIdentity();
        // All three points start at the press, so the first drag's step is measured from there.
        c.startPlanePoint = c.previousPlanePoint = c.currentPlanePoint = {x0, y0, 0};
        const int32_t r = tool->MouseDown(&c);
        for (const OSIVector3& p : drags) {
            // The previous point trails by one drag, so a tool that adds up differences sees each
            // step once.
            c.previousPlanePoint = c.currentPlanePoint;
            c.currentPlanePoint = p;
            (void)tool->MouseDrag(&c);
        }
        if (release) (void)tool->MouseUp(&c);
        return r;
    }
    // The list head, looked up on every call. After the add tool has run, this is the blob just
    // added and Older() is the former head.
    OvalElement* Newer() { return blob->elements; }
    OvalElement* Older() { return blob->elements->next; }
    // The key keeps its own blob list, apart from the object's live one. The cast is unchecked, so
    // k must be a key of a BioSphere and not null.
    static OvalElement* KeyBlobs(ObjectKF* k) { return static_cast<BioSphereKF*>(k)->elements; }

    BioSphere* blob = nullptr;
    ToolContext c;
};

TEST_F(BioSphereToolsTest, AcceptsABioSphereBeingEditedWithAKeyFrameNow) {
    auto* select = Find<BioSphereSelectTool>("bsSE");
    EXPECT_EQ(select->AcceptsObject(blob), 1);
    EXPECT_EQ(select->AcceptsObject(sphere), 0);
    EXPECT_EQ(select->AcceptsObject(nullptr), 0);
    ASSERT_EQ(blob->EndEditing(), 0);
    EXPECT_EQ(select->AcceptsObject(blob), 0) << "not being edited";
}

TEST_F(BioSphereToolsTest, SelectTogglesAndClearsAndBeepsOnlyWhenSomethingWasSelected) {
    auto* select = Find<BioSphereSelectTool>("bsSE");
    int beeps = HostBeepCount();
    EXPECT_EQ(Gesture(select, -150, 150), 0) << "nothing to clear";
    EXPECT_EQ(HostBeepCount(), beeps);
    // About 2.2 units from the newer blob's centre, so a near miss still picks it.
    EXPECT_NE(Gesture(select, 101, 2), 0);
    EXPECT_EQ(Newer()->selected, 1);
    EXPECT_EQ(Older()->selected, 0);
    EXPECT_NE(Gesture(select, 0, 0), 0);
    EXPECT_EQ(Older()->selected, 1);
    EXPECT_NE(Gesture(select, -150, 150), 0);
    // One beep over all the presses: the two that selected made none, and the one that cleared
    // both blobs made one.
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Newer()->selected, 0);
    EXPECT_EQ(Older()->selected, 0);
}

TEST_F(BioSphereToolsTest, MoveTakesTheSelectionWhereverThePressLands) {
    auto* move = Find<BioSphereMoveTool>("bsMO");
    // None selected: the blob under the press moves alone.
    Gesture(move, 99, 1, {{104, 3, 0}, {109, 6, 0}});
    // The blob moves by the drag's total, (109, 6) - (99, 1) = (10, 5), and does not jump to the
    // mouse, so the one-unit offset of the press is kept.
    EXPECT_FLOAT_EQ(Newer()->centre.x, 110.0f);
    EXPECT_FLOAT_EQ(Newer()->centre.y, 5.0f);
    EXPECT_EQ(Older()->centre.x, 0.0f);
    EXPECT_EQ(Newer()->selected, 0) << "let go at the release";
    EXPECT_FLOAT_EQ(KeyBlobs(blob->FindKeyFrameAt(0.0f))->centre.x, 110.0f) << "stored";
    // The older one selected: a press far from both moves it only.
    Older()->selected = 1;
    Gesture(move, -150, -150, {{-140, -150, 0}});
    EXPECT_FLOAT_EQ(Older()->centre.x, 10.0f);
    EXPECT_FLOAT_EQ(Newer()->centre.x, 110.0f);
    EXPECT_EQ(Older()->selected, 1) << "the selection stays";
    // Nothing picked, nothing selected: nothing moves.
    Older()->selected = 0;
    Gesture(move, -150, -150, {{-100, -100, 0}});
    EXPECT_FLOAT_EQ(Older()->centre.x, 10.0f);
}

TEST_F(BioSphereToolsTest, ScaleDragsFollowTheMouseAndStopAtTheirClamps) {
    struct Case {
        const char* what;
        const char* id;
        float handleX; // the older blob's handle, at the origin's view x plus this
        float dragX;   // where the drag ends, relative to the centre
        float want;
        float OvalElement::*value;
    };
    // Each handle sits to the right of the centre in proportion to its value: radius / 4, energy *
    // 10, oblateness * 20. Dragging inverts that, so 25 right gives a radius of 100, while 300
    // right would give 1200 and is held to 400. An energy drag to -500 would give -50 and stops at
    // -10.
    const Case cases[] = {
        {"radius 100 right: 400", "bsRA", 50.0f / 4, 100, 400.0f, &OvalElement::radius},
        {"radius 25 right: 100", "bsRA", 50.0f / 4, 25, 100.0f, &OvalElement::radius},
        {"radius further right stays 400", "bsRA", 50.0f / 4, 300, 400.0f, &OvalElement::radius},
        {"radius left of the centre: 0", "bsRA", 50.0f / 4, -3, 0.0f, &OvalElement::radius},
        {"energy at the centre: 0", "bsEN", 15.0f, 0, 0.0f, &OvalElement::energy},
        {"energy far left: -10", "bsEN", 15.0f, -500, -10.0f, &OvalElement::energy},
        {"oblateness 40 right: 2", "bsOB", 20.0f, 40, 2.0f, &OvalElement::oblateness},
        {"oblateness left: 0", "bsOB", 20.0f, -1, 0.0f, &OvalElement::oblateness},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Reset for every case, because the handle positions in the table hold only for these
        // values and the previous case has changed one of them.
        Older()->radius = 50.0f;
        Older()->energy = 1.5f;
        Older()->oblateness = 1.0f;
        auto* tool = Find<BioSphereScaleTool>(k.id);
        // The release is held back so that the state during the drag can be checked; the y of 7
        // must not affect the result.
        Gesture(tool, k.handleX, 0.5f, {{k.dragX, 7, 0}}, false);
        EXPECT_EQ(tool->element, Older());
        // 2 marks a blob the tool holds for the gesture, as distinct from 1, the user's own
        // selection, which outlasts a release.
        EXPECT_EQ(Older()->selected, 2) << "held while dragged";
        EXPECT_FLOAT_EQ(Older()->*k.value, k.want);
        (void)tool->MouseUp(&c);
        EXPECT_EQ(Older()->selected, 0);
        // The key's list has the same order as the live one, so the older blob is second there
        // too.
        EXPECT_FLOAT_EQ(KeyBlobs(blob->FindKeyFrameAt(0.0f))->next->*k.value, k.want);
    }
}

TEST_F(BioSphereToolsTest, TheDirectionHandleRidesASphereOfFiftyUnits) {
    auto* direction = Find<BioSphereDirectionTool>("bsDI");
    struct Case {
        const char* what;
        OSIVector3 axis; // before
        OSIVector3 press, drag;
        OSIVector3 want;
    };
    const float s = std::sqrt(0.5f);
    // The handle is drawn at 50 times the axis, seen from the front. A drag inside that circle
    // fixes x and y, and z makes up unit length: y = 50s gives y = s and z = sqrt(1 - s * s) = s.
    // The sign of z is kept from before the drag, which is why the last case ends at -1.
    const Case cases[] = {
        {"beyond 50 units: in the view plane", {0, 1, 0}, {0, 50, 0}, {80, 0, 0}, {1, 0, 0}},
        {"on the circle's inside: out of the plane", {0, 1, 0}, {0, 50, 0}, {0, 50 * s, 0},
         {0, s, s}},
        {"onto the centre: at the viewer", {0, 1, 0}, {0, 50, 0}, {0, 0, 0}, {0, 0, 1}},
        {"onto the centre, tip behind: away", {0, 0.6f, -0.8f}, {0, 30, 0}, {0, 0, 0}, {0, 0, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Older()->direction = k.axis;
        Newer()->centre = {300, 300, 0}; // out of the way
        Gesture(direction, k.press.x, k.press.y, {k.drag});
        ASSERT_EQ(direction->element, nullptr) << "let go";
        EXPECT_NEAR(Older()->direction.x, k.want.x, 1e-5f);
        EXPECT_NEAR(Older()->direction.y, k.want.y, 1e-5f);
        EXPECT_NEAR(Older()->direction.z, k.want.z, 1e-5f);
    }
}

TEST_F(BioSphereToolsTest, OfEquallyNearHandlesTheNewerIsPicked) {
    Newer()->centre = {0, 0, 0};
    OSIMatrix m;
    m.SetIdentity();
    // (3, 4) is 5 units from both centres, within the reach of 8, so list order decides.
    EXPECT_EQ(BasicBioSphereTool::PickElement(blob, m, {3, 4, 0}, 0), Newer());
    EXPECT_EQ(BasicBioSphereTool::PickElement(blob, m, {8, 0, 0}, 0), nullptr) << "8 is out";
    Older()->centre = {-1, 0, 0};
    // Distance 0 against 1: list order breaks ties only and does not outrank a nearer blob.
    EXPECT_EQ(BasicBioSphereTool::PickElement(blob, m, {-1, 0, 0}, 0), Older()) << "nearer";
}

TEST_F(BioSphereToolsTest, AnAddedBlobStopsAt400AndUndoesAsOneStep) {
    auto* add = Find<BioSphereAddTool>("bsAD");
    const int32_t levels = UndoGetRing().newest;
    // The press sets the centre and the distance to the mouse sets the radius: from (20, 10) to
    // (60, 40) is (40, 30), so 50.
    Gesture(add, 20, 10, {{20, 10, 0}, {60, 40, 0}});
    EXPECT_EQ(OvalElement::CountList(blob->elements), 3);
    EXPECT_FLOAT_EQ(Newer()->radius, 50.0f);
    EXPECT_EQ(Newer()->centre.x, 20.0f);
    EXPECT_EQ(Newer()->centre.y, 10.0f);
    EXPECT_NE(UndoGetRing().newest, levels);
    ASSERT_EQ(Undo(), 0);
    for (ObjectKF* k = blob->KeyFrames(); k; k = k->next)
        EXPECT_EQ(OvalElement::CountList(KeyBlobs(k)), 2) << "dropped from every key";
    EXPECT_EQ(OvalElement::CountList(blob->elements), 2) << "and from the object";
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(OvalElement::CountList(blob->elements), 3);

    // A drag of 1000 units, held to 400.
    Gesture(add, -20, 0, {{-20, 0, 0}, {980, 0, 0}});
    EXPECT_FLOAT_EQ(Newer()->radius, 400.0f);
    int32_t keys = 0;
    for (ObjectKF* k = blob->KeyFrames(); k; k = k->next, ++keys) {
        EXPECT_FLOAT_EQ(KeyBlobs(k)->radius, 400.0f);
        EXPECT_EQ(KeyBlobs(k)->centre.x, -20.0f);
    }
    // Guards the loop above, which would pass without checking anything if there were no keys.
    EXPECT_EQ(keys, 2);
    EXPECT_FALSE(add->adding);
}

TEST_F(BioSphereToolsTest, AnAddWhosePressIsEndedByDeactivateStillUndoes) {
    auto* add = Find<BioSphereAddTool>("bsAD");
    const int32_t levels = UndoGetRing().newest;
    Gesture(add, 20, 10, {{50, 10, 0}}, false); // no release
    EXPECT_TRUE(add->adding);
    (void)add->Deactivate();
    EXPECT_FALSE(add->adding);
    EXPECT_NE(UndoGetRing().newest, levels) << "the step was ended";
    for (ObjectKF* k = blob->KeyFrames(); k; k = k->next)
        ASSERT_EQ(OvalElement::CountList(KeyBlobs(k)), 3);
    ASSERT_EQ(Undo(), 0);
    for (ObjectKF* k = blob->KeyFrames(); k; k = k->next)
        EXPECT_EQ(OvalElement::CountList(KeyBlobs(k)), 2);

    // A second press that finds the first one's step still open ends it first.
    ASSERT_EQ(UndoReset(), 0);
    Gesture(add, 20, 10, {{50, 10, 0}}, false);
    // The count of 4 shows the unfinished blob is kept when the second press closes its step.
    Gesture(add, -40, 10, {{-30, 10, 0}});
    for (ObjectKF* k = blob->KeyFrames(); k; k = k->next)
        ASSERT_EQ(OvalElement::CountList(KeyBlobs(k)), 4);
    ASSERT_EQ(Undo(), 0);
    ASSERT_EQ(Undo(), 0);
    for (ObjectKF* k = blob->KeyFrames(); k; k = k->next)
        EXPECT_EQ(OvalElement::CountList(KeyBlobs(k)), 2) << "two levels, one per blob";
}

} // namespace
} // namespace viewtest
