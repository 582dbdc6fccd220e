// The shading rasterisers on hand-made triangles in sample space: the shading-run phases, which
// samples a run shades and which take its colour, the coarse pass's rows and columns, the
// top-left coverage rule, the half-sample steps, colour packing, and a corner far outside the
// image.
#include <chrono>
#include <cmath>
#include <set>

#include "materials/elements/ConstantElements.h"
#include "render/shading/Rasterise.h"
#include "tests/render/ShadingTestSupport.h"

namespace rendertest {
namespace {

using Sample = std::pair<int32_t, int32_t>; // column, band row

class RasteriseTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        AddCamera();
        face = AddMesh({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {{0, 1, 2}});
        auto* m = static_cast<Shader*>(face->GetShader());
        ASSERT_TRUE(m->SetChannel(kChannelColour, SEColor::CreateRGB(1, 1, 1)));
        ASSERT_TRUE(m->SetChannel(kChannelSpecular, SEValue::CreateValue(0)));
        light = new CountingLight;
        light->flags &= ~kObjectHidden;
        light->diffuse = {0.5f, 0.5f, 0.5f};
    }
    void TearDown() override {
        renderer.reset();
        delete light;
        RenderTest::TearDown();
    }
    // A renderer of w x h pixels with 2^n samples per side and shading runs of 2^(n - m).
    void Build(int32_t w, int32_t h, uint32_t n, uint32_t m, bool adaptive = false) {
        SetOutput(w, h, n | m << 3 | (adaptive ? 0x40 : 0));
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
        renderer->PrepareVertexColours();
        ASSERT_EQ(renderer->AllocateBandBuffer(), 0);
        ASSERT_TRUE(renderer->NextBand());
        renderer->walkObject = 0;
        renderer->walkFace = 0;
    }
    // The walked face in every slot for which `owns(column, row)` holds.
    template <class Owns> void Give(Owns owns) {
        RenderFace& f = *renderer->WalkFace();
        for (int32_t r = 0; r < renderer->bandSampleRows; ++r)
            for (int32_t c = 0; c < renderer->sampleRowLength; ++c)
                if (owns(c, r)) {
                    *renderer->SlotAt(c, r) = FaceSlot(0);
                    ++f.sampleCount;
                }
    }
    std::set<Sample> Coloured() const {
        std::set<Sample> s;
        for (int32_t r = 0; r < renderer->bandSampleRows; ++r)
            for (int32_t c = 0; c < renderer->sampleRowLength; ++c)
                if ((*renderer->SlotAt(c, r) & 0xFF) == kSlotSurface) s.insert({c, r});
        return s;
    }
    // u and v follow the position, so the shaded point moves with the column.
    static CornerSetup At(float x, float y) { return {x, y, 0.5f, 1.0f, 0.004f * x, 0.004f * y}; }

    Mesh* face = nullptr;
    CountingLight* light = nullptr;
    std::unique_ptr<LumicastRenderer> renderer;
};

TEST(ShadingRunPhase, StaggersRunsAcrossRows) {
    const std::vector<std::vector<int32_t>> table = {
        {0},
        {0, 1},
        {0, 2, 1, 3},
        {0, 6, 2, 4, 3, 5, 1, 7},
        {0, 14, 2, 12, 4, 10, 6, 8, 7, 9, 5, 11, 3, 13, 1, 15},
    };
    for (const auto& phases : table) {
        const int32_t mask = int32_t(phases.size()) - 1;
        for (int32_t r = 0; r < 2 * int32_t(phases.size()); ++r)
            EXPECT_EQ(ShadingRunPhase(r, mask), phases[size_t(r) % phases.size()])
                << "R " << mask + 1 << " row " << r;
    }
}

TEST(TriangleHalfSampleSteps, HalfASampleAlongEachEdgeWithinLimits) {
    auto at = [](float x, float y) { return CornerSetup{x, y, 0, 1, 0, 0}; };
    struct Case {
        const char* what;
        CornerSetup a, b, c;
        float u, v;
    };
    const Case cases[] = {
        {"ten and twenty samples", at(0, 0), at(10, 0), at(0, 20), 0.05f, 0.025f},
        {"two corners at one place", at(3, 3), at(3, 3), at(0, 20), 0.1f,
         0.5f / std::hypot(3.0f, 17.0f)},
        {"short edges", at(0, 0), at(1, 0), at(0, 2), 0.1f, 0.1f},
        {"long edges", at(0, 0), at(30000, 0), at(0, 4000), 0.0001f, 0.000125f},
    };
    for (const Case& c : cases) {
        const HalfSampleSteps s = TriangleHalfSampleSteps(c.a, c.b, c.c);
        EXPECT_FLOAT_EQ(s.u, c.u) << c.what;
        EXPECT_FLOAT_EQ(s.v, c.v) << c.what;
    }
}

TEST_F(RasteriseTest, RunOfFourShadesTheFirstOwnedSampleOfEachRun) {
    Build(8, 2, 2, 0); // S = 4, R = 4
    // A diffuse term that changes with the point, so every shading call gives its own colour.
    light->diffuseAt = [](const OSIVector3& p) {
        const float k = 0.5f + 0.2f * p.x;
        return OSIFloatColor{k, k, k};
    };
    Give([](int32_t c, int32_t r) { return r == 1 && c < 8; });
    // A triangle over the whole band.
    renderer->ShadeTriangle(At(-1, -1), At(100, -1), At(-1, 100));
    EXPECT_EQ(light->calls, 3);
    EXPECT_EQ(renderer->WalkFace()->sampleCount, 0);
    const SampleSlot* row = renderer->SlotAt(0, 1);
    // Phase 2 on band row 1: runs start where column + 2 is a multiple of 4: 2 and 6; column 0
    // opens the span.
    for (int32_t c : {1})
        EXPECT_EQ(row[c], row[0]);
    for (int32_t c : {3, 4, 5})
        EXPECT_EQ(row[c], row[2]);
    EXPECT_EQ(row[7], row[6]);
    EXPECT_NE(row[0], row[2]);
    EXPECT_NE(row[2], row[6]);
    EXPECT_NE(row[0], row[6]);
    EXPECT_EQ(row[8], 0u); // not the face's: untouched
}

TEST_F(RasteriseTest, CoarsePassVisitsTheFirstSampleOfEveryPixel) {
    Build(4, 4, 2, 0, true); // S = 4
    Give([](int32_t, int32_t) { return true; });
    const int32_t owned = renderer->WalkFace()->sampleCount;
    renderer->ShadeTriangleCoarse(At(-1, -1), At(100, -1), At(-1, 100));
    std::set<Sample> want;
    for (int32_t r = 0; r < 16; r += 4)
        for (int32_t c = 0; c < 16; c += 4)
            want.insert({c, r});
    EXPECT_EQ(Coloured(), want);
    EXPECT_EQ(renderer->WalkFace()->sampleCount, owned - 16);
    // A span whose left edge lies at 4.5 starts at column 5 and shades from column 8.
    TearDown();
    SetUp();
    Build(4, 4, 2, 0, true);
    Give([](int32_t, int32_t) { return true; });
    renderer->ShadeTriangleCoarse(At(4.5f, -1), At(100, -1), At(4.5f, 100));
    std::set<Sample> from8;
    for (int32_t r = 0; r < 16; r += 4)
        for (int32_t c = 8; c < 16; c += 4)
            from8.insert({c, r});
    EXPECT_EQ(Coloured(), from8);
}

TEST_F(RasteriseTest, LeftAndTopEdgesInRightAndBottomOut) {
    Build(4, 2, 1, 1); // S = 2, R = 1: 8 x 4 samples
    Give([](int32_t, int32_t) { return true; });
    // A horizontal top edge at row 1 (no upper half), the left edge at column 2, the long edge
    // from (6, 1) down to (2, 5) passing exactly through samples.
    renderer->ShadeTriangle(At(2, 1), At(6, 1), At(2, 5));
    const std::set<Sample> want = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 2},
                                   {3, 2}, {4, 2}, {2, 3}, {3, 3}};
    EXPECT_EQ(Coloured(), want); // row 4 lies in the next band... the band holds rows 0-3
    EXPECT_EQ(light->calls, int(want.size()));
    // Corners all on one row or one column colour nothing.
    light->calls = 0;
    renderer->ShadeTriangle(At(0, 0), At(3, 0), At(7, 0));
    renderer->ShadeTriangle(At(1, 0), At(1, 2), At(1, 3));
    EXPECT_EQ(light->calls, 0);
}

TEST_F(RasteriseTest, SlotsOfOtherFacesAndColoursAreLeftAlone) {
    Build(4, 2, 1, 1);
    Give([](int32_t c, int32_t) { return c % 2 == 0; });
    *renderer->SlotAt(1, 0) = FaceSlot(5);
    *renderer->SlotAt(3, 0) = 0x11223344u | kSlotBackground;
    renderer->ShadeTriangle(At(-1, -1), At(100, -1), At(-1, 100));
    EXPECT_EQ(*renderer->SlotAt(1, 0), FaceSlot(5));
    EXPECT_EQ(*renderer->SlotAt(3, 0), 0x1122337Fu | kSlotBackground);
    EXPECT_EQ(*renderer->SlotAt(5, 0), 0u);
    EXPECT_EQ(renderer->WalkFace()->sampleCount, 0);
}

TEST_F(RasteriseTest, ColoursArePackedTruncatedAndLimited) {
    Build(2, 2, 0, 0);
    light->diffuse = {1.2f, -0.1f, 0.5f};
    Give([](int32_t, int32_t) { return true; });
    renderer->ShadeTriangle(At(-1, -1), At(100, -1), At(-1, 100));
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(*renderer->SlotAt(c, r), 0xFF007FFFu);
}

TEST_F(RasteriseTest, CornerFarOutsideTheImageIsShadedPromptly) {
    // A face with a corner at (10^7, 10^7, -1.001) in render space (the camera sits at z = 10).
    TearDown();
    SetUp();
    AddMesh({{-2, -2, 0}, {2, -2, 0}, {1e7f, 1e7f, 8.999f}}, {{0, 1, 2}});
    light->diffuse = {1, 1, 1};
    SetOutput(32, 32, 0x01);
    renderer = MakeRenderer();
    ASSERT_NE(renderer, nullptr);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(renderer->RenderStill(), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    int lit = 0;
    for (uint32_t p : Pixels())
        lit += (p & 0xFF) > 200;
    EXPECT_GT(lit, 0);
}

} // namespace
} // namespace rendertest
