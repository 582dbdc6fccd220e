// The adaptive merge: the similarity test on slot words, blocks filled from their corner with
// the faces' sample counts kept, and the rows and columns that never merge.
#include "tests/render/VisibilityTestSupport.h"

namespace rendertest {
namespace {

using MergeBlocksTest = RenderTest;

TEST(SamplesSimilarTest, Table) {
    struct Case {
        SampleSlot a, b;
        bool similar;
    };
    const Case cases[] = {
        {0x336699FF, 0x336699FF, true},
        {0x336699FF, 0x3366997F, false}, // surface against background: the coverage bit
        {0x336699FF, 0x33649EFF, true},  // green and blue within 5
        {0x336699FF, 0x336099FF, false}, // green 6 apart
        {0x336699FF, 0x33669FFF, false}, // blue 6 apart
        {0x336699FF, 0x386699FF, true},  // words 0x5000000 apart
        {0x336699FF, 0x396699FF, false}, // 0x6000000 apart
        {0x396699FF, 0x336699FF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplesSimilar(c.a, c.b), c.similar) << std::hex << c.a << " " << c.b;
}

TEST_F(MergeBlocksTest, FlatAreaMergesInsideTheBandAndImage) {
    AddCamera();
    const int32_t w = 6, h = 3, s = 4;
    SetOutput(w, h, 0x42);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->AllocateBandBuffer(), 0);
    ASSERT_TRUE(r->NextBand());
    ScreenFaces faces(*r);
    const int32_t f0 = faces.Add({{0, 0, 0.5f, 1}, {1, 0, 0.5f, 1}, {0, 1, 0.5f, 1}});
    const int32_t f1 = faces.Add({{0, 0, 0.5f, 1}, {1, 0, 0.5f, 1}, {0, 1, 0.5f, 1}});
    const SampleSlot colour = 0x336699FF;
    // Corners coloured, every other slot a face by column parity.
    for (int32_t y = 0; y < h * s; ++y)
        for (int32_t c = 0; c < w * s; ++c) {
            SampleSlot* slot = r->SlotAt(c, y);
            if (c % s == 0 && y % s == 0) {
                *slot = colour;
            } else {
                const int32_t f = (c % 2) ? f1 : f0;
                *slot = FaceSlot(f);
                ++faces[f].sampleCount;
            }
        }
    const std::vector<SampleSlot> before(r->SlotAt(0, 0), r->SlotAt(0, h * s));
    const int32_t counts[2] = {faces[f0].sampleCount, faces[f1].sampleCount};
    r->MergeBlocks();
    int32_t overwritten[2] = {0, 0};
    for (int32_t y = 0; y < h * s; ++y)
        for (int32_t c = 0; c < w * s; ++c) {
            const int32_t px = c / s, py = y / s;
            const bool merges = px >= 1 && px <= w - 2 && py <= h - 2;
            const SampleSlot old = before[size_t(y * w * s + c)];
            if (merges) {
                ASSERT_EQ(*r->SlotAt(c, y), colour) << c << ", " << y;
                if (SlotHoldsFace(old)) ++overwritten[SlotFace(old) == f0 ? 0 : 1];
            } else {
                ASSERT_EQ(*r->SlotAt(c, y), old) << c << ", " << y;
            }
        }
    EXPECT_EQ(overwritten[0] + overwritten[1], 2 * 4 * 15);
    EXPECT_EQ(faces[f0].sampleCount, counts[0] - overwritten[0]);
    EXPECT_EQ(faces[f1].sampleCount, counts[1] - overwritten[1]);
}

TEST_F(MergeBlocksTest, CoverageBitAloneKeepsBlocksApart) {
    AddCamera();
    const int32_t w = 5, h = 3, s = 2;
    SetOutput(w, h, 0x41);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->AllocateBandBuffer(), 0);
    ASSERT_TRUE(r->NextBand());
    // Alternate pixel columns: the same colour as surface and as background.
    for (int32_t y = 0; y < h * s; y += s)
        for (int32_t x = 0; x < w; ++x)
            *r->SlotAt(x * s, y) = (x % 2) ? 0x808080FFu : 0x8080807Fu;
    r->MergeBlocks();
    for (int32_t y = 0; y < h * s; ++y)
        for (int32_t c = 0; c < w * s; ++c)
            if (c % s || y % s) {
                ASSERT_EQ(*r->SlotAt(c, y), 0u) << c << ", " << y;
            }
}

} // namespace
} // namespace rendertest
