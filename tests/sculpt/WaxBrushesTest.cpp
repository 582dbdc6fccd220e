// The wax brushes on a ball of wax being edited: the kernel's radius and strength with the
// start settings, the pacing of held-still events on a fake clock, the eraser, the depth lock,
// which surface the cursor ray takes (the nearer one, and only what the view draws), the
// refused objects, and the mapping of the picked point into the grid of a wax of any size.
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/volume/Wax.h"
#include "palettes/wax/WaxPalette.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/geometry/VolumeTestSupport.h"
#include "tools/wax/WaxBrushes.h"

namespace viewtest {
namespace {

constexpr int32_t kN = 21; // samples per axis
constexpr float kBall = 6.0f; // the ball's radius in samples, about the grid's centre 10

class WaxBrushesTest : public ModelViewTest {
protected:
    void SetUp() override {
        RegisterWaxPalette();
        RegisterWaxTools();
        ModelViewTest::SetUp();
        palette = WaxPalette::Get();
        ASSERT_NE(palette, nullptr);
        palette->strength = WaxPalette::kStartStrength;
        palette->size = WaxPalette::kStartSize;
        palette->keepDepth = 0;
        add = dynamic_cast<WaxBrushAdd*>(Tool::FindTool("wxAD"_4cc));
        melt = dynamic_cast<WaxBrushMelt*>(Tool::FindTool("wxME"_4cc));
        smooth = dynamic_cast<WaxBrushSmooth*>(Tool::FindTool("wxSM"_4cc));
        ASSERT_TRUE(add && melt && smooth);
        ASSERT_EQ(UndoReset(), 0);
    }
    void TearDown() override {
        for (Wax* w : made)
            delete w;
        ModelViewTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kWax, nullptr);
    }
    // A ball of wax of the given size (its grid spans -size/2 .. size/2), being edited.
    Wax* Ball(float size) {
        Wax* w = Wax::Create(kN, kN, kN);
        EXPECT_NE(w, nullptr);
        made.push_back(w);
        w->size = {size, size, size};
        geomtest::FillBall(w->grid, kBall);
        EXPECT_EQ(w->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        EXPECT_EQ(w->BeginEditing(), 0);
        return w;
    }
    ToolContext At(Wax* w, float x, float y, float time, const OSIMatrix* m = nullptr) {
        ToolContext c;
        c.object = w;
        if (m)
            c.viewMatrix = *m;
        else
            c.viewMatrix.SetIdentity();
        c.currentPlanePoint = {x, y, 0};
        c.currentTime = time;
        return c;
    }
    static float Value(Wax* w, int x, int y, int z) { return w->grid->Values()[w->grid->Index(x, y, z)]; }
    static std::vector<float> Values(Wax* w) {
        return std::vector<float>(w->grid->Values(), w->grid->Values() + w->grid->ValueCount());
    }
    // The sample that rose most, and by how much.
    static float Largest(Wax* w, const std::vector<float>& before, int out[3]) {
        float best = 0.0f;
        for (int y = 0; y < kN; ++y)
            for (int z = 0; z < kN; ++z)
                for (int x = 0; x < kN; ++x) {
                    const float d = Value(w, x, y, z) - before[size_t(w->grid->Index(x, y, z))];
                    if (d > best) {
                        best = d;
                        out[0] = x, out[1] = y, out[2] = z;
                    }
                }
        return best;
    }

    WaxPalette* palette = nullptr;
    WaxBrushAdd* add = nullptr;
    WaxBrushMelt* melt = nullptr;
    WaxBrushSmooth* smooth = nullptr;
    std::vector<Wax*> made;
};

TEST_F(WaxBrushesTest, TheStartSettingsGiveRadius225AndAdd014PerApplication) {
    Wax* w = Ball(100);
    const std::vector<float> before = Values(w);
    ToolContext c = At(w, 0, 0, 1.0f);
    add->ApplyKernel(&c, {4.0f, 4.0f, 4.2f}); // outside the ball: every value -1 before
    EXPECT_FLOAT_EQ(Value(w, 4, 4, 4) - before[size_t(w->grid->Index(4, 4, 4))],
                    0.14f * (3 - 2 * (2.25f - 0.2f) / 2.25f) * std::pow((2.25f - 0.2f) / 2.25f, 2));
    EXPECT_GT(Value(w, 4, 6, 5), -1.0f) << "2.15 samples away: reached";
    EXPECT_EQ(Value(w, 4, 6, 3), -1.0f) << "2.33 samples away: out of reach";
    ToolContext centre = At(w, 0, 0, 1.0f);
    const float old = Value(w, 3, 3, 3);
    add->ApplyKernel(&centre, {3.0f, 3.0f, 3.0f});
    EXPECT_FLOAT_EQ(Value(w, 3, 3, 3) - old, 0.14f);
    melt->ApplyKernel(&centre, {3.0f, 3.0f, 3.0f});
    EXPECT_FLOAT_EQ(Value(w, 3, 3, 3), old);
}

TEST_F(WaxBrushesTest, HeldStillItAppliesEveryFiftiethOfASecond) {
    Wax* w = Ball(100);
    struct Event {
        float time;
        bool applies;
    };
    // Times a float holds exactly.
    const Event events[] = {{1.0f, true}, {1.0f, false}, {1.015625f, false}, {1.03125f, true},
                            {1.046875f, false}, {1.0625f, true}, {1.0625f, false}};
    for (size_t i = 0; i < std::size(events); ++i) {
        SCOPED_TRACE(i);
        const std::vector<float> before = Values(w);
        ToolContext c = At(w, 0, 0, events[i].time);
        const int32_t r = i == 0 ? add->MouseDown(&c) : add->MouseStill(&c);
        EXPECT_EQ(r != 0, events[i].applies);
        EXPECT_EQ(Values(w) != before, events[i].applies);
    }
    ToolContext c = At(w, 0, 0, 2.0f);
    EXPECT_NE(add->MouseUp(&c), 0);
}

TEST_F(WaxBrushesTest, TheEraserEndMakesAddRemove) {
    Wax* w = Ball(100);
    ToolContext c = At(w, 0, 0, 1.0f);
    c.tablet.pressure = -1.0f;
    const float old = Value(w, 3, 3, 3);
    add->ApplyKernel(&c, {3.0f, 3.0f, 3.0f});
    EXPECT_FLOAT_EQ(old, -1.0f);
    EXPECT_FLOAT_EQ(Value(w, 3, 3, 3), -1.0f) << "clamped";
    const float inside = Value(w, 10, 10, 10);
    add->ApplyKernel(&c, {10.0f, 10.0f, 10.0f});
    EXPECT_FLOAT_EQ(Value(w, 10, 10, 10), inside - 0.14f);
}

TEST_F(WaxBrushesTest, TheDepthLockKeepsWorkingPastTheSilhouette) {
    // Size 200: 10 units a sample; the ball's front surface at z 60.
    for (int lock : {1, 0}) {
        SCOPED_TRACE(lock ? "locked" : "free");
        Wax* w = Ball(200);
        palette->keepDepth = lock;
        ToolContext c = At(w, 0, 0, 1.0f);
        (void)add->MouseDown(&c);
        EXPECT_NEAR(add->hitDepth, 2000.0f - 60.0f, 2.0f);
        const std::vector<float> before = Values(w);
        ToolContext past = At(w, 80, 0, 1.5f); // 20 units beyond the silhouette
        EXPECT_NE(add->MouseDrag(&past), 0);
        int at[3] = {-1, -1, -1};
        const float rise = Largest(w, before, at);
        EXPECT_GT(rise, 0.1f);
        if (lock) {
            // (80, 0, 60) in the air: samples 18, 10, 16.
            EXPECT_EQ(at[0], 18);
            EXPECT_EQ(at[1], 10);
            EXPECT_EQ(at[2], 16);
        } else {
            // On the ray at the depth of the surface's nearest corner: the silhouette's, z 0.
            EXPECT_EQ(at[0], 18);
            EXPECT_EQ(at[2], 10);
            EXPECT_NEAR(add->hitDepth, 2000.0f, 5.0f);
        }
    }
}

TEST_F(WaxBrushesTest, TheRayTakesTheNearerSurfaceThatTheViewDraws) {
    struct Case {
        const char* what;
        float scale, shift; // object to view: scale, then view z moved by shift
        int wantZ;          // the sample the kernel centres on, along z
    };
    // The ball's surfaces at object z +-60 (samples 16 and 4).
    const Case cases[] = {
        {"the front surface at view z 60 of two", 1.0f, 0.0f, 16},
        {"zoomed in: the front surface at view z 1500", 25.0f, 0.0f, 16},
        {"the front beyond the near plane (view z 2100): the back", 25.0f, 600.0f, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Wax* w = Ball(200);
        OSIMatrix m;
        m.SetIdentity();
        m.Translate(0, 0, k.shift);
        m.Scale(k.scale, k.scale, k.scale);
        const std::vector<float> before = Values(w);
        ToolContext c = At(w, 0, 0, 1.0f, &m);
        OSIVector3 g;
        float depth = 0.0f;
        ASSERT_TRUE(BasicWaxBrushTool::FindSurfacePoint(&c, g, depth));
        EXPECT_NEAR(g.z, float(k.wantZ), 0.3f);
        EXPECT_GE(depth, 0.0f);
        (void)add->MouseDown(&c);
        int at[3] = {-1, -1, -1};
        EXPECT_GT(Largest(w, before, at), 0.1f);
        EXPECT_EQ(at[2], k.wantZ);
    }
}

TEST_F(WaxBrushesTest, RefusesAWaxNotEditedOrOfUnusableSize) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Wax* w = Ball(100);
    EXPECT_EQ(add->AcceptsObject(w), 1);
    EXPECT_EQ(add->NeedsKeyFrame(), 1);
    EXPECT_EQ(add->AcceptsObject(sphere), 0);
    EXPECT_EQ(add->AcceptsObject(nullptr), 0);
    for (OSIVector3 size : {OSIVector3{100, 0, 100}, OSIVector3{nan, 100, 100},
                            OSIVector3{100, 100, -5}, OSIVector3{100, INFINITY, 100}}) {
        w->size = size;
        EXPECT_EQ(add->AcceptsObject(w), 0);
    }
    w->size = {100, 100, 100};
    ASSERT_EQ(w->EndEditing(), 0);
    for (Tool* t : {static_cast<Tool*>(add), static_cast<Tool*>(melt), static_cast<Tool*>(smooth)})
        EXPECT_EQ(t->AcceptsObject(w), 0) << "not being edited";
}

TEST_F(WaxBrushesTest, ThePickedPointMapsIntoTheCellUnderTheCursor) {
    for (float size : {100.0f, 400.0f}) {
        SCOPED_TRACE(size);
        Wax* w = Ball(size);
        const float unit = size / float(kN - 1);
        // Through (2 samples right, 1 up) of the centre: the front surface at
        // z = sqrt(36 - 5) samples.
        const float z = 10.0f + std::sqrt(kBall * kBall - 5.0f);
        const std::vector<float> before = Values(w);
        ToolContext c = At(w, 2 * unit, unit, 1.0f);
        (void)add->MouseDown(&c);
        int at[3] = {-1, -1, -1};
        EXPECT_GT(Largest(w, before, at), 0.1f);
        EXPECT_EQ(at[0], 12);
        EXPECT_EQ(at[1], 11);
        EXPECT_EQ(at[2], int(std::lround(z)));
        (void)add->MouseUp(&c);
    }
}

TEST_F(WaxBrushesTest, StrokesAlongTheGridBorderStayInside) {
    Wax* w = Ball(100);
    palette->keepDepth = 1;
    for (Tool* t : {static_cast<Tool*>(add), static_cast<Tool*>(melt), static_cast<Tool*>(smooth)}) {
        ToolContext c = At(w, 0, 0, 1.0f);
        (void)t->MouseDown(&c);
        float time = 1.0f;
        for (float x : {-50.0f, -60.0f, -200.0f, 50.0f, 49.0f, 400.0f}) {
            for (float y : {-50.0f, 50.0f, 0.0f, -3000.0f}) {
                time += 0.03f;
                ToolContext d = At(w, x, y, time);
                (void)t->MouseDrag(&d);
            }
        }
        (void)t->MouseUp(&c);
    }
    // The outermost layer of samples is never touched.
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
            EXPECT_EQ(Value(w, x, y, 0), -1.0f);
            EXPECT_EQ(Value(w, x, y, kN - 1), -1.0f);
            EXPECT_EQ(Value(w, 0, y, x), -1.0f);
        }
}

} // namespace
} // namespace viewtest
