// Commands whose undo step the journal cannot keep: at every record the step can fail at, the
// refused command leaves the saved document byte for byte as it was, the message line says why
// (memory, too large, or a journal that cannot be written), and Undo still takes back the step
// before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/mesh/ObjectDuplication.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "tests/create/EditToolsSupport.h"
#include "tests/fixtures/TempDir.h"
#include "tools/create/ObjectMenu.h"

namespace {

using edittest::EditToolsTest;

class RefusedStepTest : public EditToolsTest {
protected:
    void SetUp() override {
        EditToolsTest::SetUp();
        a = Box({200, 0, 0}, {202, 2, 2}, "A");
        b = Box({210, 0, 0}, {212, 2, 2}, "B");
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->SetKeyFrameAt(10.0f, kKeyPartsAll), kOSINoErr);
    }
    void TearDown() override {
        UndoFailRecordForTests(-1, 0);
        UndoSetLevelLimitForTests(0);
        EditToolsTest::TearDown();
    }
    // The document as saved to a file.
    std::string Saved() {
        const std::string path = dir.Path() + "/doc " + std::to_string(++saves) + ".CMF";
        OSIFileSpec spec;
        EXPECT_EQ(spec.SetPath(path), kOSINoErr);
        EXPECT_EQ(SaveSceneCMF2(spec), kOSINoErr);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Entry(int entry) {
        OSIString s;
        s.GetIndString(1000, int16_t(entry));
        return s.Std();
    }

    TempDir dir;
    int saves = 0;
    Mesh* a = nullptr;
    Mesh* b = nullptr;
};

// Where two saved documents first differ ("" when they are the same).
std::string Difference(const std::string& x, const std::string& y) {
    if (x == y) return "";
    size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i])
        ++i;
    return "differ at byte " + std::to_string(i) + " of " + std::to_string(x.size()) + "/" +
           std::to_string(y.size());
}

struct Command {
    const char* name;
    std::function<void(Mesh* a)> prepare; // what the user does before the command
    std::function<void(Mesh* a)> run;
};

void Nothing(Mesh*) {}
void SelectIt(Mesh* m) {
    m->Select(nullptr);
}

TEST_F(RefusedStepTest, ARefusedCommandChangesNothingAndSaysWhy) {
    const Command commands[] = {
        {"Delete", SelectIt, [](Mesh*) { (void)DeleteSelectedObjects(); }},
        {"Duplicate", SelectIt, [](Mesh*) { (void)DuplicateSelectedObjects(); }},
        {"object menu Delete", Nothing, [](Mesh* m) { OMDelete().Execute(m); }},
        {"object menu Duplicate", Nothing, [](Mesh* m) { OMDuplicate().Execute(m); }},
        {"Add KeyFrame", [](Mesh*) { Project::Get()->SetTime(5.0f); },
         [](Mesh* m) { OMAddKeyFrame().Execute(m); }},
        {"Delete KeyFrame", Nothing, [](Mesh* m) { OMDeleteKeyFrame().Execute(m); }},
        {"store placements", SelectIt, [](Mesh*) { (void)StoreSelectionTransformsInKeyFrames(); }},
        {"flags", Nothing, [](Mesh* m) {
             const uint32_t old = m->flags;
             m->flags |= kObjectHidden;
             (void)RecordFlagsChange(m, old, m->flags);
         }},
    };
    const struct {
        OSIErr status;
        int entry;
    } failures[] = {{kOSIErrMemory, 7}, {258, 8}, {kOSIErrIO, 9}};
    const int32_t aId = a->GetId();
    for (const Command& command : commands) {
        for (int at = 0;; ++at) {
            SCOPED_TRACE(std::string(command.name) + ", record " + std::to_string(at));
            const auto& failure = failures[at % 3];
            Mesh* m = dynamic_cast<Mesh*>(Object::FindById(aId));
            ASSERT_NE(m, nullptr);
            (void)CT::ClearSelection();
            Project::Get()->SetTime(0.0f);
            command.prepare(m);
            std::vector<int32_t> selected;
            for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
                selected.push_back(o->GetId());
            const std::string start = Saved();
            // The step before: b hidden, kept by the journal.
            const uint32_t old = b->flags;
            b->flags |= kObjectHidden;
            ASSERT_EQ(RecordFlagsChange(b, old, b->flags), kOSINoErr);
            const std::string before = Saved();
            gAppDesk->SetMessage(OSIString());
            UndoFailRecordForTests(at, failure.status);
            command.run(m);
            const std::string after = Saved();
            if (UndoFailRecordForTests(-1, 0) >= 0) {
                // Fewer records than `at`: the command was kept whole, and every record of it
                // has been made to fail once.
                EXPECT_GT(at, 0) << "no record was taken";
                ASSERT_EQ(Undo(), kOSINoErr); // the command's own step
                ASSERT_EQ(Undo(), kOSINoErr);
                break;
            }
            EXPECT_EQ(Difference(after, before), "") << "the document changed";
            EXPECT_EQ(Message(), Entry(failure.entry));
            ASSERT_EQ(Undo(), kOSINoErr);
            for (int32_t id : selected) // a replayed step leaves nothing selected
                if (Object* o = Object::FindById(id)) o->Select(nullptr);
            EXPECT_EQ(Difference(Saved(), start), "") << "Undo did not take back the step before";
        }
    }
}

// A record larger than the level may hold is refused as too large before anything changes.
TEST_F(RefusedStepTest, ARecordPastTheLevelLimitIsRefusedAsTooLarge) {
    const std::string before = Saved();
    UndoSetLevelLimitForTests(64);
    a->Select(nullptr);
    const int32_t id = a->GetId();
    EXPECT_EQ(DeleteSelectedObjects(), 258);
    EXPECT_EQ(Message(), Entry(8));
    (void)CT::ClearSelection();
    EXPECT_EQ(Difference(Saved(), before), "");
    EXPECT_NE(Object::FindById(id), nullptr);
}

} // namespace
