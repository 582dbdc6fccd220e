// Height-grid sampling: radii of a sphere, heights of a solid over the back of its box, a flat
// square, and the calls that sample nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/mesh/HeightGrid.h"
#include "tests/geometry/EditTestSupport.h"

namespace geomtest {
namespace {

using HeightGridTest = GeometryTest;

TEST_F(HeightGridTest, SphereRadiiAreTheRadiusEverywhere) {
    const float radius = 3.0f;
    Mesh* sphere = LatheSphere(radius, 48, 25);
    ASSERT_NE(sphere, nullptr);
    const int32_t n = 32;
    std::vector<float> grid(size_t(n * n), -1.0f);
    ASSERT_EQ(SampleMeshHeightGrid(sphere, grid.data(), n, n, kHeightGridSpherical), 0);
    float worst = 0.0f;
    for (float r : grid)
        worst = std::max(worst, std::fabs(r - radius) / radius);
    std::printf("sphere of radius %g, %d x %d spherical samples: worst relative error %.5f\n",
                double(radius), n, n, double(worst));
    // The faceted sphere lies farthest inside the true one at the middle of a 7.5 x 7.5 degree
    // patch, on its diagonal: 1 - cos(5.3 degrees) = 0.0043 of the radius.
    EXPECT_LT(worst, 0.0045f);
    for (float r : grid)
        EXPECT_LE(r, radius * 1.00001f);
    for (int32_t c = 1; c < n; ++c)
        EXPECT_EQ(grid[size_t(c)], grid[0]); // row 0 is the same straight-up ray
    EXPECT_EQ(sphere->FaceTree(), nullptr);  // freed after the call
    // Around the vertical axis the equator row is the radius too.
    ASSERT_EQ(SampleMeshHeightGrid(sphere, grid.data(), n, 2, kHeightGridCylindrical), 0);
    for (int32_t c = 0; c < n; ++c)
        EXPECT_NEAR(grid[size_t(n + c)], radius, radius * 0.0045f) << c;
}

TEST_F(HeightGridTest, PlanarHeightsOfASolidAndOfAFlatSquare) {
    // The octahedron |x| + |y| + |z| <= 1 over its back at z = -1: inside the diamond the farthest
    // crossing is the front face, at height 2 - |x| - |y|.
    Mesh* o = Octahedron();
    const int32_t n = 8;
    std::vector<float> grid(size_t(n * n), -1.0f);
    ASSERT_EQ(SampleMeshHeightGrid(o, grid.data(), n, n, kHeightGridPlanar), 0);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            const float x = 1.0f - 2.0f * float(c) / float(n);
            const float y = 1.0f - 2.0f * float(r) / float(n);
            const float rim = std::fabs(x) + std::fabs(y);
            const float got = grid[size_t(r * n + c)];
            if (rim < 0.9f) {
                EXPECT_NEAR(got, 2.0f - rim, 1e-5) << r << " " << c;
            } else if (rim > 1.1f) {
                EXPECT_EQ(got, 0.0f) << r << " " << c;
            }
        }
    }
    // A flat square: every crossing is at t = 0, which does not count.
    Mesh* square = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    ASSERT_EQ(SampleMeshHeightGrid(square, grid.data(), n, n, kHeightGridPlanar), 0);
    for (float h : grid)
        EXPECT_EQ(h, 0.0f);
}

TEST_F(HeightGridTest, CallsThatSampleNothingLeaveTheGrid) {
    Mesh* o = Octahedron();
    std::vector<float> grid(16, 7.0f);
    EXPECT_EQ(SampleMeshHeightGrid(o, grid.data(), 4, 4, 3), 0);
    EXPECT_EQ(SampleMeshHeightGrid(o, grid.data(), 4, 4, -1), 0);
    EXPECT_EQ(SampleMeshHeightGrid(nullptr, grid.data(), 4, 4, 0), 1);
    EXPECT_EQ(SampleMeshHeightGrid(o, nullptr, 4, 4, 0), 1);
    EXPECT_EQ(SampleMeshHeightGrid(o, grid.data(), 0, 4, 0), 1);
    EXPECT_EQ(SampleMeshHeightGrid(o, grid.data(), 4, -2, 2), 1);
    for (float v : grid)
        EXPECT_EQ(v, 7.0f);
    EXPECT_EQ(o->FaceTree(), nullptr);
}

} // namespace
} // namespace geomtest
