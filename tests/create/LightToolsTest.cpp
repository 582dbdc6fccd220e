// The light creation tools: the placement a press, drags and the release give each kind, the
// one key frame at the current time, the undo step, the untouched selection, the work planes of
// the views, and a press whose light or key cannot be made.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "scene/camera/CameraFixed.h"
#include "scene/document/Project.h"
#include "scene/light/LightKinds.h"
#include "scene/volume/VolSmoke.h"
#include "tests/create/EditToolsSupport.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tools/create/CTNewLight.h"

namespace {

constexpr const char* kNoMemory = "Not enough memory to finish this operation.";

class LightToolsTest : public edittest::EditToolsTest {
protected:
    void SetUp() override {
        EditToolsTest::SetUp();
        sphere = FirstOfType("MESH"_4cc);
        ASSERT_NE(sphere, nullptr);
        Snapshot();
    }
    void TearDown() override {
        Project::Instance()->SetTime(0.0f);
        EditToolsTest::TearDown();
    }
    void Snapshot() {
        roots.clear();
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            roots.insert(o);
    }
    // The root objects added since the last snapshot (which is taken again).
    std::vector<Object*> Added() {
        std::vector<Object*> out;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (!roots.count(o)) out.push_back(o);
        Snapshot();
        return out;
    }
    static int KeyCount(Object* o) {
        int n = 0;
        for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
            ++n;
        return n;
    }
    static ToolContext At(const OSIVector3& p) {
        ToolContext c{};
        c.planePoint = p;
        return c;
    }

    Object* sphere = nullptr;
    std::set<Object*> roots;
};

void ExpectAt(const OSIVector3& got, const OSIVector3& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

TEST_F(LightToolsTest, GesturesPlaceKeyAndRecordTheLight) {
    struct Case {
        const char* what;
        OSIType tool, type;
        float time;
        OSIVector3 press;
        std::vector<OSIVector3> drags;
        OSIVector3 position, target;
    };
    const OSIVector3 p{10, 0, -30}, m{-5, 0, 12}, q{40, 0, 25};
    const Case cases[] = {
        {"parallel click", "ctLP"_4cc, "LIGP"_4cc, 0.0f, p, {}, p, p},
        {"spot click at 2.5 s", "ctLS"_4cc, "LIGS"_4cc, 2.5f, p, {}, p, p},
        {"radial click", "ctLR"_4cc, "LIGR"_4cc, 0.0f, p, {}, p, p},
        {"parallel aimed", "ctLP"_4cc, "LIGP"_4cc, 7.0f, p, {m, q}, p, q},
        {"spot aimed", "ctLS"_4cc, "LIGS"_4cc, 0.0f, p, {q}, p, q},
        // The radial light is carried along: the press point is not kept.
        {"radial carried at 1 s", "ctLR"_4cc, "LIGR"_4cc, 1.0f, p, {m, q}, q, q},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Project::Instance()->SetTime(k.time);
        auto* tool = dynamic_cast<CTNewLight*>(Tool::FindTool(k.tool));
        ASSERT_NE(tool, nullptr);
        const UndoRing before = UndoGetRing();
        (void)CT::ClearSelection(); // undo and redo leave nothing selected
        const auto bytesBefore = edittest::SceneBytes();
        sphere->Select(nullptr);
        const OSIWindow* front = OSIWindow::GetFront(false);
        ToolContext c = At(k.press);
        EXPECT_EQ(tool->MouseDown(&c), 0);
        for (const OSIVector3& d : k.drags) {
            c = At(d);
            EXPECT_EQ(tool->MouseDrag(&c), kCTRedrawQuickAll);
        }
        EXPECT_EQ(tool->MouseUp(&c), kCTRedrawAll);
        EXPECT_EQ(tool->light, nullptr);
        const std::vector<Object*> added = Added();
        ASSERT_EQ(added.size(), 1u);
        auto* light = dynamic_cast<Light*>(added[0]);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetType(), k.type);
        EXPECT_EQ(light->GetParent(), nullptr);
        ExpectAt(light->position, k.position);
        ExpectAt(light->target, k.target);
        // One key, at the current time, holding the final placement; no dialog asked for it.
        ASSERT_EQ(KeyCount(light), 1);
        EXPECT_EQ(light->KeyFrames()->time, k.time);
        light->position = light->target = {1e4f, 1e4f, 1e4f};
        ASSERT_EQ(light->SetTime(k.time, kKeyPartsAll), kOSINoErr);
        ExpectAt(light->position, k.position);
        ExpectAt(light->target, k.target);
        EXPECT_EQ(OSIWindow::GetFront(false), front);
        EXPECT_EQ(Selection(), std::vector<Object*>{sphere});
        // One step: undo takes the light out, redo brings back the same record.
        EXPECT_EQ(camtest::StepsSince(before), 1);
        const int32_t id = light->GetId();
        (void)CT::ClearSelection();
        const auto bytesAfter = edittest::SceneBytes();
        ASSERT_EQ(Undo(), kOSINoErr);
        EXPECT_EQ(Object::FindById(id), nullptr);
        EXPECT_EQ(edittest::SceneBytes(), bytesBefore);
        ASSERT_EQ(Redo(), kOSINoErr);
        Object* back = Object::FindById(id);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), k.type);
        EXPECT_EQ(edittest::SceneBytes(), bytesAfter);
        Snapshot();
    }
}

// Through the camera view: the press lands on the shown camera's work plane, z = 0 in the
// front view and y = 0 in the free camera's.
TEST_F(LightToolsTest, TheViewsWorkPlanes) {
    struct Case {
        const char* what;
        OSIType tool;
        Camera* shown;
        int axis;   // 1 y, 2 z
        bool apart; // the drag leaves a second point away from the first
    };
    const Case cases[] = {
        {"parallel light, front view", "ctLP"_4cc, CameraFront::Get(), 2, true},
        {"spot light, free camera", "ctLS"_4cc, camera, 1, true},
        {"radial light, front view", "ctLR"_4cc, CameraFront::Get(), 2, false},
        {"smoke, free camera", "ctVS"_4cc, camera, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NE(k.shown, nullptr);
        view->SetObject(k.shown);
        composer->currentTool = Tool::FindTool(k.tool);
        ASSERT_NE(composer->currentTool, nullptr);
        Mouse(kOSIMouseDown, 150, 250);
        Mouse(kOSIMouseDragged, 230, 210);
        Mouse(kOSIMouseUp, 230, 210);
        const std::vector<Object*> added = Added();
        ASSERT_EQ(added.size(), 1u);
        OSIVector3 a, b;
        if (auto* light = dynamic_cast<Light*>(added[0])) {
            a = light->position, b = light->target;
        } else {
            auto* smoke = dynamic_cast<Volumetric*>(added[0]);
            ASSERT_NE(smoke, nullptr);
            a = smoke->centre;
            b = {a.x + smoke->radius, a.y, a.z};
            EXPECT_GT(smoke->radius, 1.0f);
        }
        const float ax[2] = {k.axis == 1 ? a.y : a.z, k.axis == 1 ? b.y : b.z};
        EXPECT_NEAR(ax[0], 0.0f, 1e-3f);
        EXPECT_NEAR(ax[1], 0.0f, 1e-3f);
        EXPECT_EQ(a.x != b.x, k.apart);
        EXPECT_NE(a.x, 0.0f);
    }
    view->SetObject(camera);
}

// A light or a key that cannot be made: 257 reported, the scene as it was, and the drags and
// the release of that gesture do nothing.
TEST_F(LightToolsTest, AFailedPressLeavesNoLight) {
    for (OSIType id : {"ctLP"_4cc, "ctLR"_4cc, "ctLS"_4cc}) {
        Tool* tool = Tool::FindTool(id);
        ASSERT_NE(tool, nullptr);
        int refused = 0;
        for (long n = 0; n < 400; ++n) {
            SCOPED_TRACE(n);
            const UndoRing before = UndoGetRing();
            const int beeps = HostBeepCount();
            gAppDesk->SetMessage(OSIString());
            ToolContext c = At({3, 0, 4});
            allocfail::FailAt(n);
            const int32_t down = tool->MouseDown(&c);
            allocfail::Disarm();
            if (!allocfail::Fired()) {
                EXPECT_NE(dynamic_cast<CTNewLight*>(tool)->light, nullptr);
                (void)tool->MouseUp(&c);
                ASSERT_EQ(Added().size(), 1u); // the press that needed no failure
                break;
            }
            EXPECT_EQ(down, 0);
            if (dynamic_cast<CTNewLight*>(tool)->light) { // a failure the press got through
                (void)tool->MouseUp(&c);
                (void)Added();
                continue;
            }
            ++refused;
            EXPECT_EQ(Message(), kNoMemory);
            EXPECT_EQ(HostBeepCount(), beeps + 1);
            EXPECT_TRUE(Added().empty());
            c = At({9, 0, 9});
            EXPECT_EQ(tool->MouseDrag(&c), 0);
            EXPECT_EQ(tool->MouseUp(&c), 0);
            EXPECT_EQ(camtest::StepsSince(before), 0);
            EXPECT_TRUE(Added().empty());
        }
        EXPECT_GT(refused, 1); // the light itself, then its key
    }
}

} // namespace
