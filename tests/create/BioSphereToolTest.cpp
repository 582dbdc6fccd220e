// The BioSphere creation tool: fixed-size clicks, the drag with its three-circle preview, the
// grid options, the undo step, and what makes nothing (a radius of 0, a lattice a document
// could not hold).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "geometry/blob/BioSphere.h"
#include "platform/draw/OSIContext.h"
#include "platform/host/Host.h"
#include "platform/image/OSIImage.h"
#include "scene/document/Undo.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/fixtures/PeakHeap.h"
#include "tools/create/CTNewBioSphere.h"
#include "tools/create/ComposerTools.h"
#include "ui/controls/OSIControl.h"

namespace {

// Records what DrawFeedback sends instead of drawing it: each Begin opens a new strip and notes
// its mode, and the vertices that follow go to that strip, so strips[i] belongs to modes[i].
class StripContext : public OSIContext {
public:
    explicit StripContext(OSIImage* target) : OSIContext(target) {}
    void Begin(int32_t mode) override {
        modes.push_back(mode);
        strips.emplace_back();
    }
    void Vertex(float x, float y, float z) override { strips.back().push_back({x, y, z}); }
    void End() override {}
    std::vector<int32_t> modes;
    std::vector<std::vector<OSIVector3>> strips;
};

// The tool comes from the tool registry and is not created here, so each test that changes its
// options writes the usual values back at its end.
class BioSphereToolTest : public camtest::CameraViewTest {
public:
    void SetUp() override {
        RegisterComposerTools();
        CameraViewTest::SetUp();
        tool = dynamic_cast<CTNewBioSphere*>(Tool::FindTool("ctBS"_4cc));
        ASSERT_NE(tool, nullptr);
        Snapshot();
    }
    void Snapshot() {
        roots.clear();
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            roots.insert(o);
    }
    // Compares the root list with the last snapshot and then takes a new one, so an object is
    // reported once and a second call with nothing new gives null. Two or more new roots fail the
    // test and give null, as does a new root that is not a BioSphere.
    BioSphere* Added() {
        std::vector<Object*> added;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (!roots.count(o)) added.push_back(o);
        Snapshot();
        EXPECT_LE(added.size(), 1u);
        return added.size() == 1 ? dynamic_cast<BioSphere*>(added[0]) : nullptr;
    }
    // Kind 0 is the press, 1 the drag, anything else the release. Each call gets a fresh zeroed
    // context with only the plane point set, so whatever links a drag to its press must be kept in
    // the tool.
    int32_t Event(int kind, const OSIVector3& p) {
        ToolContext c{};
        c.planePoint = p;
        return kind == 0   ? tool->MouseDown(&c)
               : kind == 1 ? tool->MouseDrag(&c)
                           : tool->MouseUp(&c);
    }

    CTNewBioSphere* tool = nullptr;
    std::set<Object*> roots;
};

TEST_F(BioSphereToolTest, FixedSizeClickUndoAndRedo) {
    tool->fixedSize = 1;
    const UndoRing ring = UndoGetRing();
    EXPECT_EQ(Event(0, {10, 0, -30}), kCTRedrawAll);
    BioSphere* b = Added();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name.Std(), "BioSphere");
    const OSIMatrix m = b->GetLocalMatrix();
    // The scale is radius x 1.4 x 0.02, which for a radius of 50 gives 1.4 on all three axes.
    EXPECT_FLOAT_EQ(m[0], 1.4f);
    EXPECT_FLOAT_EQ(m[5], 1.4f);
    EXPECT_FLOAT_EQ(m[10], 1.4f);
    EXPECT_EQ(m[3], 10.0f);
    EXPECT_EQ(m[7], 0.0f);
    EXPECT_EQ(m[11], -30.0f);
    EXPECT_EQ(b->gridSize[0], 32);
    EXPECT_NE(b->FindKeyFrameAt(CT::CurrentTime()), nullptr);
    EXPECT_EQ(Object::SelectionList(), nullptr);
    EXPECT_EQ(Event(2, {10, 0, -30}), 0); // the release does nothing
    EXPECT_EQ(Added(), nullptr);
    EXPECT_EQ(camtest::StepsSince(ring), 1);
    // The id is taken now because after the undo and the redo the object is looked up by id, not
    // through b.
    const int32_t id = b->GetId();
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(Object::FindById(id), nullptr);
    ASSERT_EQ(Redo(), kOSINoErr);
    Object* back = Object::FindById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), "BSPH"_4cc);
    EXPECT_FLOAT_EQ(back->GetLocalMatrix()[0], 1.4f);
    Snapshot();
    tool->fixedSize = 0;
}

TEST_F(BioSphereToolTest, DragPreviewAndGridOptions) {
    tool->gridX = 16, tool->gridY = 16, tool->gridZ = 64;
    std::unique_ptr<OSIImage> image(OSIImage::Create(16, 16));
    StripContext idle(image.get());
    tool->DrawFeedback(&idle, nullptr);
    EXPECT_TRUE(idle.strips.empty());
    EXPECT_EQ(Event(0, {5, 0, 5}), kCTRedrawQuickAll);
    // From (5, 5) to (35, 45) is 30 in x and 40 in z, so the radius is 50.
    EXPECT_EQ(Event(1, {35, 0, 45}), kCTRedrawQuickAll);
    StripContext c(image.get());
    tool->DrawFeedback(&c, nullptr);
    ASSERT_EQ(c.strips.size(), 3u);
    EXPECT_EQ(c.modes, (std::vector<int32_t>{2, 2, 2}));
    // The horizontal circle runs through the pointer: every point at its distance, on the ground.
    for (const OSIVector3& p : c.strips[0]) {
        EXPECT_NEAR(std::hypot(p.x - 5, p.z - 5), 50.0, 1e-3);
        EXPECT_EQ(p.y, 0.0f);
    }
    for (const auto& s : c.strips) {
        // 37 points make 36 segments, the last point lying on the first to close the circle.
        ASSERT_EQ(s.size(), 37u);
        EXPECT_NEAR(s.front().x, s.back().x, 1e-3);
        EXPECT_NEAR(s.front().y, s.back().y, 1e-3);
    }
    EXPECT_EQ(Event(2, {35, 0, 45}), kCTRedrawAll);
    BioSphere* b = Added();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gridSize[0], 16);
    EXPECT_EQ(b->gridSize[1], 16);
    EXPECT_EQ(b->gridSize[2], 64);
    EXPECT_FLOAT_EQ(b->GetLocalMatrix()[0], 50.0f * 1.4f * 0.02f);
    EXPECT_EQ(Event(1, {0, 0, 0}), 0); // at rest
    StripContext after(image.get());
    tool->DrawFeedback(&after, nullptr);
    EXPECT_TRUE(after.strips.empty());
    tool->gridX = tool->gridY = tool->gridZ = 32;
}

TEST_F(BioSphereToolTest, WhatMakesNothing) {
    struct Case {
        const char* what;
        int32_t fixed;
        float radius;
        int32_t grid[3];
        OSIVector3 release;
    };
    // The first case presses and releases on one spot, so the dragged radius is 0. The 1024 cube
    // comes to 1,073,741,824 lattice points, while 2 x 32 x 32 has only 2,048 and so is refused
    // for its short side, not its size.
    const Case cases[] = {
        {"a click without fixed size", 0, 50.0f, {32, 32, 32}, {7, 0, 7}},
        {"a fixed radius of 0", 1, 0.0f, {32, 32, 32}, {7, 0, 7}},
        {"a 1024 x 1024 x 1024 lattice", 1, 50.0f, {1024, 1024, 1024}, {7, 0, 7}},
        {"a lattice of 2", 1, 50.0f, {2, 32, 32}, {7, 0, 7}},
        {"a lattice of 1025", 1, 50.0f, {32, 1025, 32}, {7, 0, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        tool->fixedSize = k.fixed;
        tool->radius = k.radius;
        tool->gridX = k.grid[0], tool->gridY = k.grid[1], tool->gridZ = k.grid[2];
        const UndoRing ring = UndoGetRing();
        const int beeps = HostBeepCount();
        // Counting starts just before the press. A peak under 4096 bytes shows that the refusal
        // comes before any such lattice is allocated.
        const PeakHeap peak;
        (void)Event(0, {7, 0, 7});
        (void)Event(1, k.release);
        (void)Event(2, k.release);
        EXPECT_LT(peak.PeakBytes(), 4096);
        // One beep for the whole gesture, though press, drag and release are all sent.
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_EQ(Added(), nullptr);
        EXPECT_EQ(camtest::StepsSince(ring), 0);
    }
    tool->fixedSize = 0;
    tool->radius = 50.0f;
    tool->gridX = tool->gridY = tool->gridZ = 32;
}

TEST_F(BioSphereToolTest, OptionsWindow) {
    EXPECT_EQ(tool->HasOptions(), 1);
    EXPECT_EQ(tool->OpenOptions(), 0);
    OSIWindow* w = OSIWindow::GetFront(false);
    ASSERT_NE(dynamic_cast<CTNewBioSphereOptions*>(w), nullptr);
    int32_t v = 16;
    w->GetControl(2)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    // v is used again while gridX must still come out as 16 below, so SetValue has to read the
    // value during the call and not keep the pointer.
    v = 1;
    w->GetControl(101)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    const float r = 20.0f;
    w->GetControl(300)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &r);
    // The event names control 0 as its source, yet the values set in the three other controls must
    // all reach the tool.
    OSIEvent e;
    e.message = 0;
    e.control = w->GetControl(0);
    w->ControlChanged(e);
    EXPECT_EQ(tool->gridX, 16);
    EXPECT_EQ(tool->fixedSize, 1);
    EXPECT_EQ(tool->radius, 20.0f);
    Drain();
    tool->gridX = 32, tool->fixedSize = 0, tool->radius = 50.0f;
}

} // namespace
