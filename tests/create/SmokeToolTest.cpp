// The smoke creation tool: a click's volume of radius 0, the radius as the distance between the
// two work-plane points, the three preview circles while dragging only, the one key frame, the
// undo step, and a volume or key that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/draw/OSIContext.h"
#include "platform/image/OSIImage.h"
#include "scene/document/Project.h"
#include "scene/volume/VolSmoke.h"
#include "tests/create/EditToolsSupport.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tools/create/CTNewSmoke.h"

namespace {

// Every primitive drawn: its mode, its colour and its vertices.
struct Drawn {
    std::vector<int32_t> modes;
    std::vector<std::vector<float>> colours;
    std::vector<std::vector<OSIVector3>> strips;
};

class StripContext : public OSIContext {
public:
    StripContext(OSIImage* target, Drawn& into) : OSIContext(target), d(into) {}
    void Begin(int32_t mode) override {
        d.modes.push_back(mode);
        d.strips.emplace_back();
    }
    void Color(float r, float g, float b, float a) override { d.colours.push_back({r, g, b, a}); }
    void Vertex(float x, float y, float z) override { d.strips.back().push_back({x, y, z}); }
    void End() override {}
    Drawn& d;
};

class SmokeToolTest : public edittest::EditToolsTest {
protected:
    void SetUp() override {
        EditToolsTest::SetUp();
        tool = Find<CTNewSmoke>("ctVS"_4cc);
        ASSERT_NE(tool, nullptr);
        image.reset(OSIImage::Create(16, 16));
        ASSERT_NE(image, nullptr);
        last = LastRoot();
    }
    void TearDown() override {
        Project::Instance()->SetTime(0.0f);
        EditToolsTest::TearDown();
    }
    int32_t Event(int kind, const OSIVector3& p) {
        ToolContext c{};
        c.planePoint = p;
        return kind == 0   ? tool->MouseDown(&c)
               : kind == 1 ? tool->MouseDrag(&c)
                           : tool->MouseUp(&c);
    }
    // The smoke volume the last release added at the end of the root list, or null.
    VolSmoke* Added() {
        Object* now = LastRoot();
        if (now == last) return nullptr;
        last = now;
        return dynamic_cast<VolSmoke*>(now);
    }
    Drawn Preview() {
        Drawn d;
        StripContext c(image.get(), d);
        tool->DrawFeedback(&c, nullptr);
        return d;
    }

    CTNewSmoke* tool = nullptr;
    std::unique_ptr<OSIImage> image;
    Object* last = nullptr;
};

TEST_F(SmokeToolTest, GesturesMakeOneKeyedVolume) {
    struct Case {
        const char* what;
        float time;
        OSIVector3 press;
        std::vector<OSIVector3> drags;
        float radius;
    };
    const OSIVector3 c{1, 2, 3};
    const Case cases[] = {
        {"a click", 0.0f, c, {}, 0.0f},
        // The distance in space, not on the ground: 3, 4 and 12 give 13.
        {"a drag", 4.5f, c, {{30, 0, 0}, {4, 6, 15}}, 13.0f},
        {"a drag back to the press point", 1.0f, c, {{9, 2, 3}, c}, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Project::Instance()->SetTime(k.time);
        const UndoRing before = UndoGetRing();
        const auto bytesBefore = edittest::SceneBytes();
        EXPECT_EQ(Event(0, k.press), kCTRedrawQuickAll);
        EXPECT_EQ(Added(), nullptr); // nothing until the release
        for (const OSIVector3& d : k.drags)
            EXPECT_EQ(Event(1, d), kCTRedrawQuickAll);
        EXPECT_EQ(Event(2, k.drags.empty() ? k.press : k.drags.back()), kCTRedrawAll);
        VolSmoke* smoke = Added();
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(smoke->name.Std(), "Smoke");
        EXPECT_EQ(smoke->GetParent(), nullptr);
        EXPECT_NEAR(smoke->radius, k.radius, 1e-5f);
        EXPECT_NEAR(smoke->centre.x, c.x, 1e-5f);
        EXPECT_NEAR(smoke->centre.y, c.y, 1e-5f);
        EXPECT_NEAR(smoke->centre.z, c.z, 1e-5f);
        // One key at the current time holding the sphere.
        ASSERT_NE(smoke->KeyFrames(), nullptr);
        EXPECT_EQ(smoke->KeyFrames()->next, nullptr);
        EXPECT_EQ(smoke->KeyFrames()->time, k.time);
        smoke->radius = 99.0f;
        ASSERT_EQ(smoke->SetTime(k.time, kKeyPartsAll), kOSINoErr);
        EXPECT_NEAR(smoke->radius, k.radius, 1e-5f);
        EXPECT_TRUE(Selection().empty());
        EXPECT_EQ(camtest::StepsSince(before), 1);
        const int32_t id = smoke->GetId();
        const auto bytesAfter = edittest::SceneBytes();
        ASSERT_EQ(Undo(), kOSINoErr);
        EXPECT_EQ(Object::FindById(id), nullptr);
        EXPECT_EQ(edittest::SceneBytes(), bytesBefore);
        ASSERT_EQ(Redo(), kOSINoErr);
        auto* back = dynamic_cast<VolSmoke*>(Object::FindById(id));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->name.Std(), "Smoke");
        EXPECT_NEAR(back->radius, k.radius, 1e-5f);
        EXPECT_EQ(edittest::SceneBytes(), bytesAfter);
        last = LastRoot();
    }
}

TEST_F(SmokeToolTest, PreviewCirclesOnlyWhileDragging) {
    EXPECT_TRUE(Preview().strips.empty());
    const OSIVector3 c{5, 0, -5};
    (void)Event(0, c);
    (void)Event(1, {8, 4, -5}); // 5 away, partly above the plane
    const Drawn p = Preview();
    ASSERT_EQ(p.strips.size(), 3u);
    EXPECT_EQ(p.modes, (std::vector<int32_t>{2, 2, 2}));
    for (const auto& colour : p.colours)
        EXPECT_EQ(colour, (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(p.colours.size(), 3u);
    // Each circle: 37 points at distance 5 from the centre in its plane, starting on its first
    // axis; the first lies level (y = c.y), the second in z = c.z, the third in x = c.x.
    const struct {
        float OSIVector3::*flat;
        float OSIVector3::*first;
    } planes[3] = {{&OSIVector3::y, &OSIVector3::x},
                   {&OSIVector3::z, &OSIVector3::x},
                   {&OSIVector3::x, &OSIVector3::y}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& s = p.strips[size_t(i)];
        ASSERT_EQ(s.size(), 37u);
        for (const OSIVector3& v : s) {
            EXPECT_EQ(v.*planes[i].flat, c.*planes[i].flat);
            EXPECT_NEAR(std::hypot(v.x - c.x, v.y - c.y, v.z - c.z), 5.0, 1e-4);
        }
        EXPECT_NEAR(s.front().*planes[i].first, c.*planes[i].first + 5.0f, 1e-5f);
        EXPECT_NEAR(s.back().*planes[i].first, s.front().*planes[i].first, 1e-3f);
    }
    (void)Event(2, {8, 4, -5});
    EXPECT_TRUE(Preview().strips.empty());
    ASSERT_NE(Added(), nullptr);
}

TEST_F(SmokeToolTest, AVolumeOrKeyThatCannotBeMadeChangesNothing) {
    int refused = 0;
    for (long n = 0; n < 400; ++n) {
        SCOPED_TRACE(n);
        const UndoRing before = UndoGetRing();
        const int beeps = HostBeepCount();
        gAppDesk->SetMessage(OSIString());
        (void)Event(0, {1, 0, 1});
        (void)Event(1, {4, 0, 5});
        allocfail::FailAt(n);
        const int32_t up = Event(2, {4, 0, 5});
        allocfail::Disarm();
        EXPECT_EQ(up, kCTRedrawAll);
        VolSmoke* made = Added();
        if (!allocfail::Fired()) {
            EXPECT_NE(made, nullptr); // the release that needed no failure
            break;
        }
        if (made) continue; // a failure the release got through (the undo file, for instance)
        ++refused;
        EXPECT_TRUE(allocfail::SaysNoMemory(Message())) << Message();
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_EQ(camtest::StepsSince(before), 0);
        EXPECT_EQ(tool->dragging, 0);
    }
    EXPECT_GT(refused, 1); // the volume itself, then its key
}

} // namespace
