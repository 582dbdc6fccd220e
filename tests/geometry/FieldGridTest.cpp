// The scalar field grid: a new grid, the boxes the kernels visit, the smooth fall-off, the
// clamp, and the ellipsoid and smoothing kernels against the sphere and a flat field.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/volume/FieldGrid.h"

namespace geomtest {
namespace {

TEST(FieldGridTest, NewGridIsOutsideEverywhereAndRefusesUnusableCounts) {
    FieldGrid* g = FieldGrid::Create(4, 4, 4);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->ValueCount(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(g->Values()[i], -1.0f);
    EXPECT_EQ(g->Index(1, 2, 3), (2 * 4 + 3) * 4 + 1);
    delete g;
    EXPECT_EQ(FieldGrid::Create(0, 4, 4), nullptr);
    EXPECT_EQ(FieldGrid::Create(4, -1, 4), nullptr);
    EXPECT_EQ(FieldGrid::Create(65536, 65536, 2), nullptr); // past the value limit
}

TEST(FieldGridTest, SphereVisitsItsClampedBoxWithASmoothFallOff) {
    FieldGrid* g = FieldGrid::Create(24, 24, 24);
    int32_t lo[3], hi[3];
    g->AddSphere({10, 10, 10}, 3.0f, 1.0f, lo, hi);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(lo[a], 7);
        EXPECT_EQ(hi[a], 14);
    }
    EXPECT_EQ(g->Values()[g->Index(10, 10, 10)], 0.0f); // t = 1: -1 + 1
    // Distance 1: t = 2/3, smoothstep 20/27.
    EXPECT_FLOAT_EQ(g->Values()[g->Index(11, 10, 10)], -1.0f + 20.0f / 27.0f);
    EXPECT_EQ(g->Values()[g->Index(13, 10, 10)], -1.0f); // distance 3 is not inside
    EXPECT_EQ(g->Values()[g->Index(12, 12, 12)], -1.0f);
    // Saturation both ways.
    for (int i = 0; i < 5; ++i)
        g->AddSphere({10, 10, 10}, 3.0f, 1.0f, lo, hi);
    EXPECT_EQ(g->Values()[g->Index(10, 10, 10)], 1.0f);
    g->AddSphere({10, 10, 10}, 3.0f, -50.0f, lo, hi);
    EXPECT_EQ(g->Values()[g->Index(10, 10, 10)], -1.0f);
    delete g;
}

TEST(FieldGridTest, KernelsKeepOffTheOuterFaces) {
    FieldGrid* g = FieldGrid::Create(8, 8, 8);
    int32_t lo[3], hi[3];
    g->AddSphere({0.5f, 0.5f, 0.5f}, 3.0f, 1.0f, lo, hi);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(lo[a], 1);
    g->AddEllipsoid({7, 7, 7}, {30, 30, 30}, 1.0f, lo, hi);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(hi[a], 6);
    g->SmoothSphere({4, 4, 4}, 100.0f, 1.0f, lo, hi);
    for (int y = 0; y < 8; ++y)
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x) {
                const bool outer = x % 7 == 0 || y % 7 == 0 || z % 7 == 0;
                if (outer) {
                    EXPECT_EQ(g->Values()[g->Index(x, y, z)], -1.0f) << x << y << z;
                }
            }
    // A grid too small to have an inside point is left alone.
    FieldGrid* flat = FieldGrid::Create(2, 5, 5);
    flat->AddSphere({1, 2, 2}, 5.0f, 1.0f, lo, hi);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(flat->Values()[i], -1.0f);
    delete flat;
    delete g;
}

TEST(FieldGridTest, EllipsoidWithEqualRadiiIsTheSphere) {
    FieldGrid* a = FieldGrid::Create(20, 20, 20);
    FieldGrid* b = FieldGrid::Create(20, 20, 20);
    int32_t la[3], ha[3], lb[3], hb[3];
    a->AddSphere({9.3f, 10.1f, 8.7f}, 5.5f, 0.8f, la, ha);
    b->AddEllipsoid({9.3f, 10.1f, 8.7f}, {5.5f, 5.5f, 5.5f}, 0.8f, lb, hb);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(la[k], lb[k]);
        EXPECT_EQ(ha[k], hb[k]);
    }
    int far = 0;
    for (int64_t i = 0; i < a->ValueCount(); ++i) {
        EXPECT_NEAR(a->Values()[i], b->Values()[i], 1e-6f) << i;
        far += a->Values()[i] != -1.0f;
    }
    EXPECT_GT(far, 100);
    // A zero axis radius changes nothing.
    const std::vector<float> before(b->Values(), b->Values() + b->ValueCount());
    b->AddEllipsoid({10, 10, 10}, {0.0f, 4.0f, 4.0f}, 1.0f, lb, hb);
    EXPECT_EQ(std::vector<float>(b->Values(), b->Values() + b->ValueCount()), before);
    delete a;
    delete b;
}

TEST(FieldGridTest, SmoothingMovesTowardsTheNeighbourMean) {
    FieldGrid* g = FieldGrid::Create(12, 12, 12);
    int32_t lo[3], hi[3];
    g->AddSphere({6, 6, 6}, 2.5f, 1.5f, lo, hi);
    const std::vector<float> before(g->Values(), g->Values() + g->ValueCount());
    // Strength 0 changes nothing; neither does smoothing a flat region.
    g->SmoothSphere({6, 6, 6}, 4.0f, 0.0f, lo, hi);
    EXPECT_EQ(std::vector<float>(g->Values(), g->Values() + g->ValueCount()), before);
    FieldGrid* flat = FieldGrid::Create(12, 12, 12);
    flat->SmoothSphere({6, 6, 6}, 4.0f, 1.0f, lo, hi);
    for (int64_t i = 0; i < flat->ValueCount(); ++i)
        EXPECT_EQ(flat->Values()[i], -1.0f);
    delete flat;
    // At the centre w = strength: full strength replaces the peak by its neighbours' mean,
    // taken from the values the sweep has already smoothed below it.
    const float centre = g->Values()[g->Index(6, 6, 6)];
    g->SmoothSphere({6, 6, 6}, 1.0f, 1.0f, lo, hi); // only the centre is nearer than 1
    float sum = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy || dz) sum += g->Values()[g->Index(6 + dx, 6 + dy, 6 + dz)];
    EXPECT_FLOAT_EQ(g->Values()[g->Index(6, 6, 6)], sum / 26.0f);
    EXPECT_LT(g->Values()[g->Index(6, 6, 6)], centre);
    delete g;
}

} // namespace
} // namespace geomtest
