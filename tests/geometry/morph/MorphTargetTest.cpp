// The morph target of a sphere: its radius grid against the radius (worst error printed), the
// grid lookups at the ends, the thumbnail's shading and depth, re-sampling at another size,
// and independence from the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/image/OSIImage.h"
#include "tests/geometry/EditTestSupport.h"
#include "geometry/morph/MorphTarget.h"

namespace geomtest {
namespace {

class MorphTargetTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        sphere = LatheSphere(kRadius, 48, 25);
        ASSERT_NE(sphere, nullptr);
        sphere->colour = 0x40FFFFFFu; // white, ambient level 64
        for (MeshVertex* v = sphere->vertices; v; v = v->next)
            v->colour = 0xFFFFFFFFu;
        target = MorphTarget::Create(sphere, 80);
        ASSERT_NE(target, nullptr);
    }
    void TearDown() override {
        delete target;
        EditTest::TearDown();
    }
    uint32_t Pixel(int column, int row) const {
        return target->thumbnail->GetPixels()[row * target->thumbnail->Stride() + column] &
               0xFFFFFFu;
    }
    static constexpr float kRadius = 100.0f;
    Mesh* sphere = nullptr;
    MorphTarget* target = nullptr;
};

TEST_F(MorphTargetTest, RadiusGridOfASphereIsItsRadius) {
    ASSERT_EQ(target->gridSize, 80);
    float worst = 0.0f;
    for (int32_t k = 0; k < 80 * 80; ++k)
        worst = std::max(worst, std::fabs(target->radii[k] - kRadius) / kRadius);
    std::printf("sphere of radius %g, 80 x 80 radius grid: worst relative error %.5f\n",
                double(kRadius), double(worst));
    // A 48 x 24 faceted sphere lies at most 1 - cos(5.3 degrees) inside the true one.
    EXPECT_LT(worst, 0.0045f);
    // Between grid points the lookup stays on the radius too.
    for (float u : {-0.9f, -0.33f, 0.0f, 0.47f, 0.99f})
        for (float v : {0.95f, 0.5f, 0.0f, -0.61f, -0.97f})
            EXPECT_NEAR(target->RadiusAt(u, v), kRadius, kRadius * 0.0045f) << u << "," << v;
}

TEST_F(MorphTargetTest, LookupsAtTheEndsTakeTheCornerElements) {
    float* g = target->radii;
    const int32_t n = target->gridSize;
    // Distinct values so that every corner is told apart.
    for (int32_t k = 0; k < n * n; ++k)
        g[k] = float(k);
    EXPECT_EQ(target->RadiusAt(-1, 1), g[0]);
    EXPECT_EQ(target->RadiusAt(1, -1), g[n * n - 1]);
    EXPECT_EQ(target->RadiusAt(5, -7), g[n * n - 1]); // beyond: the last column and row
    EXPECT_EQ(target->RadiusAt(-3, 4), g[0]);         // x, y <= -1: the first exactly
    EXPECT_EQ(target->RadiusAt(NAN, NAN), g[0]);      // no conversion of a NaN
    const float x = -0.5f;                            // u = -1 - 1/80: x = -0.5
    EXPECT_NEAR(target->RadiusAt(-1.0f - 1.0f / 80, 1), g[0] + (g[1] - g[0]) * x, 1e-4);
    // Grid points in between: column 10, row 20.
    EXPECT_FLOAT_EQ(target->RadiusAt(10.0f / 40 - 1, 1 - 20.0f / 40), g[20 * n + 10]);
}

TEST_F(MorphTargetTest, ThumbnailIsLitFromTheUpperLeftAndDepthFallsOffToTheRim) {
    // Background grey 0.7 in the corner, the lit sphere in the middle.
    const uint32_t grey = Pixel(2, 2);
    EXPECT_EQ(grey & 255, grey >> 16 & 255);
    EXPECT_NEAR(double(grey & 255), 0.7 * 255, 1.5);
    // The sphere spans 0.64 x 100 pixels round the centre; the light comes from (-x, +y, +z).
    const uint32_t upperLeft = Pixel(128 - 30, 128 - 30), lowerRight = Pixel(128 + 50, 128 + 50);
    EXPECT_GT(upperLeft & 255, lowerRight & 255);
    EXPECT_GE(lowerRight & 255, 63u); // ambient 64 of 256 on the side turned away
    target->ComputeDepthRange();
    EXPECT_GT(target->depthRange, 0.0f);
    EXPECT_NEAR(target->DepthAt(0, 0), 1.0f, 0.01f);                 // nearest point
    EXPECT_LT(target->DepthAt(0.49f, 0), target->DepthAt(0.25f, 0)); // toward the rim
    EXPECT_EQ(target->DepthAt(0.9f, 0.9f), 0.0f);                    // background
    EXPECT_EQ(target->DepthAt(1, 0), 0.0f);                          // column 256
    EXPECT_EQ(target->DepthAt(0, -1), 0.0f);                         // row 256
}

TEST_F(MorphTargetTest, ResamplingAndDeletingTheSourceKeepTheTarget) {
    const float before = target->RadiusAt(0.3f, 0.2f);
    delete sphere;
    sphere = nullptr;
    EXPECT_EQ(target->RadiusAt(0.3f, 0.2f), before);
    ASSERT_EQ(target->SampleRadii(20), kOSINoErr);
    EXPECT_EQ(target->gridSize, 20);
    EXPECT_NEAR(target->RadiusAt(0.3f, 0.2f), kRadius, kRadius * 0.02f);
    // Sizes that cannot be had leave the grid as it was.
    EXPECT_NE(target->SampleRadii(0), kOSINoErr);
    EXPECT_NE(target->SampleRadii(1 << 20), kOSINoErr);
    EXPECT_EQ(target->gridSize, 20);
}

} // namespace
} // namespace geomtest
