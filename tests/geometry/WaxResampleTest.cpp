// Resampling wax values between grid sizes: exact on a linear field, a sphere's surface kept
// within one cell down and back up, no read past the last cell, and the sizes refused.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/volume/WaxResample.h"
#include "tests/geometry/WaxSphereField.h"

namespace {
using waxsphere::At;

TEST(WaxResample, LinearFieldIsSampledAtTheMappedPoints) {
    const int32_t n[3] = {32, 32, 32}, m[3] = {16, 16, 16};
    // The fill of 5 lies outside both the field's range and the empty value -1, so a checked cell
    // that was never written can't pass.
    std::vector<float> old(32 * 32 * 32), out(16 * 16 * 16, 5.0f);
    // Trilinear blending reproduces a linear function up to rounding. Over cells 0..31 the values
    // run from -0.62 to 0.465, well inside -1..1.
    auto linear = [](float x, float y, float z) { return 0.01f * x - 0.02f * y + 0.005f * z; };
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t z = 0; z < 32; ++z)
            for (int32_t x = 0; x < 32; ++x)
                old[At(n, x, y, z)] = linear(float(x), float(y), float(z));
    WaxResampleValues(old.data(), n, out.data(), m);
    // Outer layer empty; (1, 1, 1) takes the old (1, 1, 1); (14, 14, 14) samples 28.857.
    for (int32_t a = 0; a < 16; ++a)
        for (int32_t b = 0; b < 16; ++b) {
            EXPECT_EQ(out[At(m, 0, a, b)], -1.0f);
            EXPECT_EQ(out[At(m, 15, a, b)], -1.0f);
            EXPECT_EQ(out[At(m, a, 0, b)], -1.0f);
            EXPECT_EQ(out[At(m, a, 15, b)], -1.0f);
            EXPECT_EQ(out[At(m, a, b, 0)], -1.0f);
            EXPECT_EQ(out[At(m, a, b, 15)], -1.0f);
        }
    EXPECT_FLOAT_EQ(out[At(m, 1, 1, 1)], old[At(n, 1, 1, 1)]);
    // Interior cells map onto interior cells, 1..14 onto 1 and up in steps of 30/14: cell 14 is 13
    // steps on, 27.857 + 1.
    const float s = 13.0f * 30.0f / 14.0f + 1.0f;
    EXPECT_NEAR(s, 28.857f, 1e-3f);
    EXPECT_NEAR(out[At(m, 14, 14, 14)], linear(s, s, s), 1e-5f);
    // On the diagonal, swapped axes would give the same sum. Here the samples differ, 18.143,
    // 7.429 and 24.571, so a mix-up shows.
    EXPECT_NEAR(out[At(m, 9, 4, 12)],
                linear(8.0f * 30 / 14 + 1, 3.0f * 30 / 14 + 1, 11.0f * 30 / 14 + 1), 1e-5f);
}

TEST(WaxResample, SphereSurfaceStaysWithinOneCellDownAndBack) {
    const int32_t big[3] = {32, 32, 32}, small[3] = {16, 16, 16};
    std::vector<float> original(32 * 32 * 32), down(16 * 16 * 16), back(32 * 32 * 32);
    waxsphere::Fill(original.data(), big);
    // With no tolerance, this proves that the fill and the check agree before any resampling is
    // judged by them.
    ASSERT_EQ(waxsphere::SurfaceWithin(original.data(), big, 0.0f), "");
    WaxResampleValues(original.data(), big, down.data(), small);
    EXPECT_EQ(waxsphere::SurfaceWithin(down.data(), small, 1.0f), "");
    WaxResampleValues(down.data(), small, back.data(), big);
    // One cell is now 1/30 of the interior, where the small grid allowed 1/14, so the way back is
    // held to the tighter bound.
    EXPECT_EQ(waxsphere::SurfaceWithin(back.data(), big, 1.0f), "");
    // The check can fail: a sphere of another radius is off by more than a cell.
    std::vector<float> shifted(original);
    // The field falls by 10 per unit of distance, so taking off 0.5 shrinks the radius from 0.3 to
    // 0.25. That is 0.05, more than the tolerance of 1/30.
    for (float& v : shifted)
        if (v > -1.0f) v -= 0.5f;
    EXPECT_NE(waxsphere::SurfaceWithin(shifted.data(), big, 1.0f), "");
}

TEST(WaxResample, SamplingAtAndPastTheLastCellReadsOnlyTheGrid) {
    // Exactly sized arrays: a read past the end is caught by the address sanitizer.
    for (int32_t size : {2, 3, 5}) {
        const int32_t n[3] = {size, size, size};
        std::vector<float> values(size_t(size * size * size));
        // Each cell holds its own index, so an exact match tells which cell was read and that
        // nothing was blended in.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i);
        const float last = values.back();
        for (float s : {float(size - 1), float(size) - 0.5f, float(size), 1e9f}) {
            const float p[3] = {s, s, s};
            EXPECT_EQ(WaxSampleTrilinear(values.data(), n, p), last) << size << " " << s;
        }
        // Coordinates below 1 are raised to 1, the first interior cell. At size 2 that is also the
        // last cell.
        const float low[3] = {-3.0f, 0.5f, 0.0f};
        EXPECT_EQ(WaxSampleTrilinear(values.data(), n, low), values[At(n, 1, 1, 1)]) << size;
    }
}

TEST(WaxResample, ResolutionsOfTwoOrLessAndOversizedGridsAreRefused) {
    struct Case {
        int32_t size[3];
        bool allowed;
    } cases[] = {
        {{3, 3, 3}, true},           {{16, 16, 16}, true},  {{256, 256, 256}, true},
        {{2, 16, 16}, false},        {{16, 1, 16}, false},  {{16, 16, 0}, false},
        {{16, -4, 16}, false},       {{1025, 3, 3}, false}, {{257, 256, 256}, false},
        {{1024, 1024, 1024}, false},
    };
    // {1025, 3, 3} has only 9225 cells, so its axis length alone refuses it, while {257, 256, 256}
    // is one slice above the largest size allowed here.
    for (const Case& c : cases)
        EXPECT_EQ(WaxResolutionAllowed(c.size), c.allowed)
            << c.size[0] << " " << c.size[1] << " " << c.size[2];
}
} // namespace
