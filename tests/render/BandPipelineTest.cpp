// The renderer's set-up and band pipeline: the sampling settings, the band buffer's search
// within the memory budget, bands down the image, the box filter and the final smoothing
// against direct computations, and the face walk.
#include <random>

#include "tests/render/RenderTestSupport.h"

namespace rendertest {
namespace {

using BandPipelineTest = RenderTest;

// The low three bits of the flags are n, with S = 2^n samples per side, and the bits from 3 up are
// m, with a shading run of S >> m samples. For 0x0A, n = 2 and m = 1, so S = 4, a run is two
// samples and its mask is 1. An m larger than n would give a run of zero, which becomes mask 0.
TEST_F(BandPipelineTest, SamplingSettingsFromTheRenderFlags) {
    AddCamera();
    struct Case {
        uint32_t flags;
        int32_t s, adaptive, runMask, smoothing;
    };
    const Case cases[] = {
        {0x40, 1, 0, 0, 0},     // n = 0: one sample per pixel, adaptive forced off
        {0x19, 2, 0, 0, 0},     // m = 3 > n = 1: every sample shaded
        {0x0A, 4, 0, 1, 0},     // n = 2, m = 1
        {0xC2, 4, 1, 3, 1},     // the defaults
        {0x47, 128, 1, 127, 0}, // n = 7
    };
    SetOutput(5, 3, 0);
    for (const Case& c : cases) {
        // The flags are read when the renderer is made, so each case sets them first and takes a
        // fresh renderer.
        project->renderFlags = c.flags;
        auto r = MakeRenderer();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->samplesPerSide, c.s) << c.flags;
        EXPECT_EQ(r->sampleMask, c.s - 1);
        EXPECT_EQ(r->adaptive, c.adaptive) << c.flags;
        EXPECT_EQ(r->shadeRunMask, c.runMask) << c.flags;
        EXPECT_EQ(r->smoothing, c.smoothing);
        EXPECT_EQ(r->sampleRowLength, 5 * c.s);
        // No band buffer has been allocated yet, so the capacity is still the whole image: 3 lines
        // of S sample rows.
        EXPECT_EQ(r->bandCapacity, 3 * c.s);
    }
}

TEST_F(BandPipelineTest, NoRendererWithoutTheNamedCamera) {
    SetOutput(4, 4, 0xC2);
    EXPECT_EQ(MakeRenderer(), nullptr);
    AddCamera();
    // The scene's one camera has index 0, so index 1 names none.
    project->renderCameraIndex = 1;
    EXPECT_EQ(MakeRenderer(), nullptr);
    project->renderCameraIndex = 0;
    EXPECT_NE(MakeRenderer(), nullptr);
}

TEST_F(BandPipelineTest, BandSearchShrinksByThirdsDownToOneLine) {
    std::vector<int32_t> tried;
    void* block = nullptr;
    const uint64_t line = 1000;
    // The budget plays no part here: 100 lines are 100,000 bytes, so each step down comes from a
    // refused allocation.
    auto failing = [&](uint64_t bytes) -> void* {
        tried.push_back(int32_t(bytes / line));
        return nullptr;
    };
    EXPECT_EQ(SearchBandLines(100, line, kBandBudgetBytes, failing, &block), 0);
    // Each count is two thirds of the last, rounded down: 100 gives 200 / 3 = 66, then 132 / 3 =
    // 44. After 1 comes 0, which ends the search.
    EXPECT_EQ(tried, (std::vector<int32_t>{100, 66, 44, 29, 19, 12, 8, 5, 3, 2, 1}));
    EXPECT_EQ(block, nullptr);
    // Small images keep shrinking too: a 4-line image can still get one line.
    tried.clear();
    int dummy = 0;
    auto lastOnly = [&](uint64_t bytes) -> void* {
        tried.push_back(int32_t(bytes / line));
        return bytes == line ? &dummy : nullptr;
    };
    EXPECT_EQ(SearchBandLines(4, line, kBandBudgetBytes, lastOnly, &block), 1);
    EXPECT_EQ(tried, (std::vector<int32_t>{4, 2, 1}));
    EXPECT_EQ(block, &dummy);
}

TEST_F(BandPipelineTest, BandSearchStaysWithinTheBudget) {
    // 8000 x 6000 at n = 7: one line is 8000 x 128 x 128 x 4 bytes = 500 MiB.
    const uint64_t line8000 = uint64_t(8000) * 128 * 128 * 4;
    // Sizes need 64 bits: all 6000 lines would take about 3.1e12 bytes.
    std::vector<uint64_t> asked;
    int dummy = 0;
    void* block = nullptr;
    auto grant = [&](uint64_t bytes) -> void* {
        asked.push_back(bytes);
        // One int stands for a block of about 1 GiB, which works as long as the search hands the
        // pointer back without touching the memory.
        return &dummy;
    };
    const int32_t lines = SearchBandLines(6000, line8000, kBandBudgetBytes, grant, &block);
    EXPECT_EQ(lines, 2);
    // Two lines take 1000 MiB and three would take 1500 MiB. Counts over the budget have to be
    // passed over without asking, so the allocator sees a single request.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_LE(asked[0], kBandBudgetBytes);
    // A 16384-pixel row at n = 7 is 1 GiB: nothing fits and nothing is asked for.
    asked.clear();
    const uint64_t line16384 = uint64_t(16384) * 128 * 128 * 4;
    EXPECT_EQ(SearchBandLines(16384, line16384, kBandBudgetBytes, grant, &block), 0);
    EXPECT_TRUE(asked.empty());
}

TEST_F(BandPipelineTest, TinyImagesRenderAndTheLastBandIsShorter) {
    AddCamera();
    world->settings.solidColour[0] = 1.0f;
    struct Case {
        int32_t w, h;
        uint64_t budget;
        std::vector<int32_t> bands;
    };
    const Case cases[] = {
        {128, 4, kBandBudgetBytes, {4}},
        {7, 3, kBandBudgetBytes, {3}},
        {7, 1, kBandBudgetBytes, {1}},
        {6, 10, 6 * 16 * 4 * 4, {4, 4, 2}}, // four lines fit the budget
    };
    for (const Case& c : cases) {
        SetOutput(c.w, c.h, 0x42);
        auto r = MakeRenderer();
        ASSERT_NE(r, nullptr);
        // The budget has to be set before the frame starts, since the band height follows from it.
        // In the last case a line takes 6 x 16 x 4 = 384 bytes, so 10 lines shrink to 6 and then
        // to 4, which fits 1536 bytes exactly.
        r->bandBudget = c.budget;
        std::vector<int32_t> bands;
        ASSERT_TRUE(RenderFrameHeadless(
            *r, [&](LumicastRenderer& b) { bands.push_back(b.bandBottom - b.bandTop); }));
        EXPECT_EQ(bands, c.bands) << c.w << " x " << c.h;
        // The frame has used up the bands, so asking again must not start over at the top.
        EXPECT_FALSE(r->NextBand());
        for (uint32_t p : Pixels())
            ASSERT_EQ(p, 0x00FF0000u); // the solid red background, uncovered
    }
}

TEST_F(BandPipelineTest, AnImageRowTooWideForTheBudgetFails) {
    AddCamera();
    SetOutput(64, 2, 0x47); // one line: 64 x 128 x 128 x 4 bytes = 4 MiB
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    // One byte less than a single line needs.
    r->bandBudget = (uint64_t(4) << 20) - 1;
    EXPECT_EQ(r->AllocateBandBuffer(), 257);
    EXPECT_FALSE(r->NextBand());
}

// The box filter and the smoothing computed directly from their definitions.
uint32_t DirectPixel(const std::vector<SampleSlot>& slots, int32_t rowLength, int32_t s, int32_t x,
                     int32_t y) {
    uint64_t sum[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < s; ++j)
        for (int32_t i = 0; i < s; ++i) {
            // With S = 2 and 18 slots to a row, pixel (1, 1) starts at slot 2 x 18 + 2 = 38.
            const SampleSlot w = slots[size_t((y * s + j) * rowLength + x * s + i)];
            // The low byte holds no colour. Its top bit marks a covered sample, which counts as
            // 255 towards the pixel's highest byte: one covered sample of four gives 255 / 4 = 63.
            sum[0] += (w & 0x80) ? 255 : 0;
            sum[1] += w >> 24;
            sum[2] += (w >> 16) & 255;
            sum[3] += (w >> 8) & 255;
        }
    uint32_t p = 0;
    for (uint64_t v : sum)
        p = p << 8 | uint32_t(v / uint64_t(s * s));
    return p;
}

TEST_F(BandPipelineTest, DownsampleAndSmoothingMatchDirectComputation) {
    AddCamera();
    std::mt19937 rng(44);
    for (uint32_t n : {0u, 1u, 2u}) {
        const int32_t s = 1 << n, w = 9, h = 5;
        SetOutput(w, h, n | 0x80);
        auto r = MakeRenderer();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->AllocateBandBuffer(), 0);
        ASSERT_TRUE(r->NextBand());
        std::vector<SampleSlot> slots(size_t(w * s * h * s));
        for (SampleSlot& v : slots)
            v = rng();
        // One copy fills the band because its sample rows follow each other without gaps and the
        // band holds the whole image. NextBand has to come first.
        std::copy(slots.begin(), slots.end(), r->SlotAt(0, 0));
        r->DownsampleBand();
        std::vector<uint32_t> expected;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                expected.push_back(DirectPixel(slots, w * s, s, x, y));
        ASSERT_EQ(Pixels(), expected) << "S = " << s;
        r->SmoothImage();
        // The last row and column lack a neighbour below or to the right, so they keep their
        // filtered values.
        std::vector<uint32_t> smoothed = expected;
        for (int32_t y = 0; y + 1 < h; ++y)
            for (int32_t x = 0; x + 1 < w; ++x) {
                uint32_t p = 0;
                for (int sh = 24; sh >= 0; sh -= 8) {
                    auto c = [&](int32_t dx, int32_t dy) {
                        // Reads the unsmoothed pixels, so no result feeds into another.
                        return (expected[size_t((y + dy) * w + x + dx)] >> sh) & 255;
                    };
                    // The weights add up to 8. A value of 80 with 40 to the right, 40 below and 0
                    // on the diagonal gives (240 + 80 + 80) / 8 = 50.
                    p = p << 8 | (3 * c(0, 0) + 2 * c(1, 0) + 2 * c(0, 1) + c(1, 1)) / 8;
                }
                smoothed[size_t(y * w + x)] = p;
            }
        EXPECT_EQ(Pixels(), smoothed) << "S = " << s;
    }
}

TEST_F(BandPipelineTest, SmoothingLeavesAOnePixelWideImage) {
    AddCamera();
    SetOutput(1, 6, 0x80);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    // Every row gets a different value, so any mixing between rows would show.
    for (int32_t y = 0; y < 6; ++y)
        image->Row(y)[0] = 0x01020304u * uint32_t(y + 1);
    const std::vector<uint32_t> before = Pixels();
    r->SmoothImage();
    EXPECT_EQ(Pixels(), before);
}

TEST_F(BandPipelineTest, FaceWalkVisitsRenderedFacesInListOrder) {
    AddCamera();
    Mesh* a = AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}});
    Mesh* hidden = AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    hidden->flags |= kObjectHidden;
    Mesh* b = AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    SetOutput(4, 4, 0);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    // The hidden mesh's face is counted too: 2 + 1 + 1. The walk below passes over it and yields
    // three.
    EXPECT_EQ(r->faceCount, 4);
    std::vector<MeshFace*> seen;
    // A new renderer already stands on the first rendered face, so the face is read before
    // advancing. The advance that returns false also puts the walk back at the start.
    do {
        seen.push_back(r->WalkFace()->face);
    } while (r->AdvanceFaceWalk());
    EXPECT_EQ(seen, (std::vector<MeshFace*>{a->faces, a->faces->next, b->faces}));
    EXPECT_EQ(r->progress, 0); // reset after the last face
    EXPECT_EQ(r->WalkFace()->face, a->faces);
    // Without a rendered face every step ends at once.
    a->flags |= kObjectHidden;
    b->flags |= kObjectHidden;
    // Hiding the meshes does not move a walk already standing on a face, so it is restarted to
    // look at the flags again.
    r->ResetFaceWalk();
    EXPECT_EQ(r->WalkFace(), nullptr);
    EXPECT_FALSE(r->VisibilityStep());
}

} // namespace
} // namespace rendertest
