// A cube rendered headless through the band pipeline with a flat colour per face: compared with
// its golden picture, and the golden picture with a reference rasteriser written here (the
// corners projected in doubles, the top-left rule on edge functions, the nearest face by
// interpolated depth, the same box filter).
#include <cmath>

#include "tests/fixtures/GoldenImage.h"
#include "tests/render/RenderTestSupport.h"

namespace rendertest {
namespace {

using CubeGoldenTest = RenderTest;

constexpr int32_t kWidth = 96, kHeight = 72, kSide = 4;
constexpr float kSolid[3] = {0.1f, 0.2f, 0.3f};

// The cube of side 4 turned about y and x, in world space.
std::vector<OSIVector3> CubePoints() {
    std::vector<OSIVector3> p;
    const double ay = 0.6, ax = 0.45;
    for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? 2 : -2, y = (i & 2) ? 2 : -2, z = (i & 4) ? 2 : -2;
        const double x1 = x * std::cos(ay) + z * std::sin(ay),
                     z1 = -x * std::sin(ay) + z * std::cos(ay);
        const double y2 = y * std::cos(ax) - z1 * std::sin(ax),
                     z2 = y * std::sin(ax) + z1 * std::cos(ax);
        p.push_back({float(x1), float(y2), float(z2)});
    }
    return p;
}

const std::vector<Tri> kCubeTris = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                    {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                    {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

// The reference image from the renderer's projection and camera placement.
rescomp::Picture Reference(const OSIMatrix& projection, const std::vector<OSIVector3>& world,
                           float eyeZ) {
    std::vector<std::array<double, 3>> screen; // x, y, Z/W
    for (const OSIVector3& w : world) {
        const double v[4] = {w.x, w.y, double(w.z) - eyeZ, 1.0};
        double h[4];
        for (int i = 0; i < 4; ++i)
            h[i] = projection[4 * i] * v[0] + projection[4 * i + 1] * v[1] +
                   projection[4 * i + 2] * v[2] + projection[4 * i + 3] * v[3];
        screen.push_back({h[0] / h[3], h[1] / h[3], h[2] / h[3]});
    }
    const int32_t cols = kWidth * kSide, rows = kHeight * kSide;
    // The solid colour's channels x 255, truncated.
    const SampleSlot background = uint32_t(kSolid[0] * 255.0f) << 24 |
                                  uint32_t(kSolid[1] * 255.0f) << 16 |
                                  uint32_t(kSolid[2] * 255.0f) << 8 | 0x7F;
    std::vector<SampleSlot> samples(size_t(cols * rows), background);
    std::vector<double> depth(samples.size(), 1e300);
    for (size_t t = 0; t < kCubeTris.size(); ++t) {
        const auto& a = screen[size_t(kCubeTris[t][0])];
        const auto& b = screen[size_t(kCubeTris[t][1])];
        const auto& c = screen[size_t(kCubeTris[t][2])];
        const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (area == 0) continue;
        const double sign = area > 0 ? 1 : -1;
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < cols; ++x) {
                double e[3];
                bool in = true;
                const std::array<double, 3>* p[3] = {&a, &b, &c};
                for (int k = 0; k < 3 && in; ++k) {
                    const auto& p0 = *p[k];
                    const auto& p1 = *p[(k + 1) % 3];
                    e[k] = ((p1[0] - p0[0]) * (y - p0[1]) - (p1[1] - p0[1]) * (x - p0[0])) * sign;
                    if (e[k] > 0) continue;
                    if (e[k] < 0) {
                        in = false;
                        continue;
                    }
                    in =
                        (p1[1] != p0[1]) ? -(p1[1] - p0[1]) * sign > 0 : (p1[0] - p0[0]) * sign > 0;
                }
                if (!in) continue;
                // e[k] weighs the corner opposite edge k.
                const double sum = e[0] + e[1] + e[2];
                const double z = sum > 0 ? (e[1] * a[2] + e[2] * b[2] + e[0] * c[2]) / sum : a[2];
                const size_t i = size_t(y * cols + x);
                if (z < depth[i]) {
                    depth[i] = z;
                    samples[i] = FaceColour(int32_t(t));
                }
            }
    }
    rescomp::Picture pic{kWidth, kHeight, {}};
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int32_t j = 0; j < kSide; ++j)
                for (int32_t i = 0; i < kSide; ++i) {
                    const SampleSlot w = samples[size_t((y * kSide + j) * cols + x * kSide + i)];
                    sum[0] += w >> 24;
                    sum[1] += (w >> 16) & 255;
                    sum[2] += (w >> 8) & 255;
                }
            pic.pixels.push_back(0xFF000000u | (sum[0] / 16) << 16 | (sum[1] / 16) << 8 |
                                 sum[2] / 16);
        }
    return pic;
}

TEST_F(CubeGoldenTest, CubeMatchesItsGoldenAndTheReference) {
    const float eyeZ = 10.0f;
    AddCamera(eyeZ);
    const std::vector<OSIVector3> points = CubePoints();
    AddMesh(points, kCubeTris);
    for (int k = 0; k < 3; ++k)
        world->settings.solidColour[k] = kSolid[k];
    SetOutput(kWidth, kHeight, 0x02); // 4 x 4 samples, no adaptive pass, no smoothing
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    r->bandBudget = uint64_t(kWidth) * kSide * kSide * 4 * 10; // several bands
    ASSERT_TRUE(RenderFrameHeadless(*r));
    const OSIMatrix projection = r->projection;
    r.reset();

    const rescomp::Picture got = golden::FromImage(*image);
    const rescomp::Picture want = golden::Load(got, "render/golden/cube");
    EXPECT_EQ(golden::CountDiffering(got, want), 0);
    // The golden picture against the reference: the same but for samples lying on an edge
    // within rounding.
    const rescomp::Picture reference = Reference(projection, points, eyeZ);
    golden::SavePng(reference, BuildDir() + "/tests/cube-reference.png");
    EXPECT_LE(golden::CountDiffering(want, reference, 0), 4);
    EXPECT_EQ(golden::CountFarFrom(want, reference, 16, 1), 0);
}

} // namespace
} // namespace rendertest
