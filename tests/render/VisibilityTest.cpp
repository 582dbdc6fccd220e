// The visibility pass: coverage against a reference top-left rasteriser, shared edges, the face
// order table, crossing faces, an edge-on face, a vertex far out just in front of the near plane,
// and results that do not depend on the band size.
#include <chrono>
#include <limits>
#include <cmath>
#include <random>
#include <set>

#include "tests/render/VisibilityTestSupport.h"

namespace rendertest {
namespace {

using VisibilityTest = RenderTest;
using Sample = std::pair<int32_t, int32_t>; // column, row

// The reference rule, on exact integer edge functions of points given in quarter samples: a
// sample is in when it lies inside every edge, or on an edge that has the inside to its right
// (a left edge) or below it (a horizontal top edge).
std::set<Sample> ReferenceCoverage(const int64_t q[3][2], int32_t columns, int32_t rows) {
    std::set<Sample> in;
    auto cross = [](const int64_t* p, const int64_t* r, int64_t x, int64_t y) {
        return (r[0] - p[0]) * (y - p[1]) - (r[1] - p[1]) * (x - p[0]);
    };
    const int64_t sigma = cross(q[0], q[1], q[2][0], q[2][1]);
    if (sigma == 0) return in;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t c = 0; c < columns; ++c) {
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                const int64_t* p = q[k];
                const int64_t* r = q[(k + 1) % 3];
                const int64_t e = cross(p, r, 4 * c, 4 * y) * (sigma > 0 ? 1 : -1);
                if (e > 0) continue;
                if (e < 0) {
                    inside = false;
                    continue;
                }
                const int64_t toRight = -(r[1] - p[1]) * (sigma > 0 ? 1 : -1);
                const int64_t below = (r[0] - p[0]) * (sigma > 0 ? 1 : -1);
                inside = (r[1] != p[1]) ? toRight > 0 : below > 0;
            }
            if (inside) in.insert({c, y});
        }
    return in;
}

// The samples that hold the face.
std::set<Sample> Holding(LumicastRenderer& r, int32_t face) {
    std::set<Sample> s;
    for (int32_t y = 0; y < r.bandSampleRows; ++y)
        for (int32_t c = 0; c < r.sampleRowLength; ++c)
            if (*r.SlotAt(c, y) == FaceSlot(face)) s.insert({c, r.bandSampleTop + y});
    return s;
}

class ScreenTest : public VisibilityTest {
protected:
    void SetUp() override {
        VisibilityTest::SetUp();
        AddCamera();
        SetOutput(kColumns, kRows, 0);
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
        ASSERT_EQ(renderer->AllocateBandBuffer(), 0);
        ASSERT_TRUE(renderer->NextBand());
    }
    void TearDown() override {
        renderer.reset();
        VisibilityTest::TearDown();
    }
    static constexpr int32_t kColumns = 40, kRows = 30;
    std::unique_ptr<LumicastRenderer> renderer;
};

TEST_F(ScreenTest, CoverageMatchesTheTopLeftRule) {
    std::mt19937 rng(4404);
    // Quarter-sample corners, so that many edges run exactly through samples.
    std::uniform_int_distribution<int64_t> qx(-20, 4 * kColumns + 20), qy(-20, 4 * kRows + 20);
    ScreenFaces faces(*renderer);
    for (int t = 0; t < 300; ++t) {
        int64_t q[3][2];
        for (auto& p : q) {
            p[0] = qx(rng);
            p[1] = qy(rng);
            if (t % 3 == 0) { // whole samples
                p[0] &= ~int64_t(3);
                p[1] &= ~int64_t(3);
            }
        }
        if (t % 7 == 0) q[1][1] = q[0][1]; // a horizontal edge
        const float z = 0.5f;
        const int32_t i = faces.Add({{q[0][0] / 4.0f, q[0][1] / 4.0f, z, 1},
                                     {q[1][0] / 4.0f, q[1][1] / 4.0f, z, 1},
                                     {q[2][0] / 4.0f, q[2][1] / 4.0f, z, 1}});
        ASSERT_TRUE(renderer->NextBand()); // empty again
        faces.Rasterize(i);
        const std::set<Sample> expected = ReferenceCoverage(q, kColumns, kRows);
        ASSERT_EQ(Holding(*renderer, i), expected) << "triangle " << t;
        EXPECT_EQ(faces[i].sampleCount, int32_t(expected.size()));
    }
}

TEST_F(ScreenTest, SharedEdgesCoverEachSampleOnce) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int32_t> px(0, kColumns), py(0, kRows);
    ScreenFaces faces(*renderer);
    for (int t = 0; t < 100; ++t) {
        ScreenPoint p[4];
        for (ScreenPoint& s : p)
            s = {float(px(rng)), float(py(rng)), 0.5f, 1};
        // Two triangles on either side of the shared edge 0-2.
        auto side = [&](const ScreenPoint& q) {
            return (p[2].x - p[0].x) * (q.y - p[0].y) - (p[2].y - p[0].y) * (q.x - p[0].x);
        };
        if (!(side(p[1]) * side(p[3]) < 0)) continue;
        const int32_t a = faces.Add({p[0], p[1], p[2]});
        const int32_t b = faces.Add({p[0], p[2], p[3]});
        ASSERT_TRUE(renderer->NextBand());
        faces.Rasterize(a);
        const std::set<Sample> sa = Holding(*renderer, a);
        ASSERT_TRUE(renderer->NextBand());
        faces.Rasterize(b);
        for (const Sample& s : Holding(*renderer, b))
            ASSERT_EQ(sa.count(s), 0u) << "sample covered twice, pair " << t;
    }
}

TEST_F(ScreenTest, FaceOrderTable) {
    ScreenFaces faces(*renderer);
    auto quad = [&](float z0, float z1) { // x 0..20, y 0..20, depth z0 at x = 0 to z1 at x = 20
        return faces.Add({{0, 0, z0, 1}, {20, 0, z1, 1}, {20, 20, z1, 1}, {0, 20, z0, 1}});
    };
    auto relation = [&](int32_t walk, int32_t occupant) {
        renderer->OrderFaces(faces[walk], faces[occupant]);
        EXPECT_EQ(faces[occupant].depthOrder & ~3u, FaceSlot(walk));
        return faces[occupant].depthOrder & 3u;
    };
    // Depth ranges apart, and touching: decided by the ranges.
    const int32_t nearQuad = quad(0.1f, 0.2f), farQuad = quad(0.5f, 0.6f);
    EXPECT_EQ(relation(nearQuad, farQuad), 0u);
    EXPECT_EQ(relation(farQuad, nearQuad), 1u);
    const int32_t touching = quad(0.6f, 0.7f);
    EXPECT_EQ(relation(farQuad, touching), 0u);
    ASSERT_TRUE(renderer->NextBand());
    faces.Rasterize(touching);
    faces.Rasterize(farQuad);
    EXPECT_EQ(faces[touching].sampleCount, 0); // the walk face took every shared sample
    EXPECT_EQ(faces[farQuad].sampleCount, 400);
    // Crossing: depth 0.34375 + x / 64 against 0.65625 - x / 64, equal at x = 10.
    const int32_t rising = quad(0.34375f, 0.65625f), falling = quad(0.65625f, 0.34375f);
    EXPECT_EQ(relation(falling, rising), 2u);
    ASSERT_TRUE(renderer->NextBand());
    faces.Rasterize(rising);
    faces.Rasterize(falling);
    for (int32_t c = 0; c < 20; ++c)
        EXPECT_EQ(*renderer->SlotAt(c, 5), FaceSlot(c <= 10 ? rising : falling)) << c;
    // A quad wholly behind a steep triangle's plane while the triangle's corners lie on both
    // sides of the quad's plane: settled by the second corner test, not per sample.
    const int32_t flat =
        faces.Add({{0, 0, 0.6f, 1}, {20, 0, 0.6f, 1}, {20, 10, 0.6f, 1}, {0, 10, 0.6f, 1}});
    const int32_t steep = faces.Add({{5, 5, 0.3f, 1}, {15, 5, 0.3f, 1}, {10, 15, 0.7f, 1}});
    EXPECT_EQ(relation(steep, flat), 0u);
}

TEST_F(ScreenTest, AnEdgeOnFaceGivesDefinedSlots) {
    ScreenFaces faces(*renderer);
    // Its corners on one screen line: the plane runs along the view.
    const int32_t edgeOn = faces.Add({{0, 0, 0.9f, 1}, {10, 10, 0.5f, 1}, {20, 20, 0.95f, 1}});
    EXPECT_EQ(FacePlaneDepth(faces[edgeOn], 5, 5), 0.5f);
    EXPECT_EQ(FacePlaneDepth(faces[edgeOn], 3, 17), 0.5f);
    // A face at 0.4 + 0.014 y crossing its depth range; the edge-on face holds two samples.
    const int32_t tilted = faces.Add({{0, 0, 0.4f, 1}, {40, 0, 0.4f, 1}, {0, 40, 0.96f, 1}});
    *renderer->SlotAt(5, 5) = FaceSlot(edgeOn);
    *renderer->SlotAt(5, 20) = FaceSlot(edgeOn);
    faces[edgeOn].sampleCount = 2;
    faces.Rasterize(tilted);
    EXPECT_EQ(faces[edgeOn].depthOrder & 3u, 2u);
    EXPECT_EQ(*renderer->SlotAt(5, 5), FaceSlot(tilted));  // 0.47 is nearer than 0.5
    EXPECT_EQ(*renderer->SlotAt(5, 20), FaceSlot(edgeOn)); // 0.68 is not
    EXPECT_EQ(faces[edgeOn].sampleCount, 1);
}

TEST_F(ScreenTest, OnlyTheBandsRowsAreWritten) {
    renderer->bandBudget = uint64_t(kColumns) * 4 * 8; // eight lines
    ASSERT_EQ(renderer->AllocateBandBuffer(), 0);
    ScreenFaces faces(*renderer);
    const int32_t big = faces.Add({{-5, -5, 0.5f, 1}, {60, -5, 0.5f, 1}, {-5, 60, 0.5f, 1}});
    const int32_t flat = faces.Add({{0, 3.5f, 0.5f, 1}, {9, 3.2f, 0.5f, 1}, {4, 3.9f, 0.5f, 1}});
    std::set<Sample> seen;
    while (renderer->NextBand()) {
        faces.Rasterize(big);
        faces.Rasterize(flat); // one ceil(y) for every corner: nothing
        for (const Sample& s : Holding(*renderer, big))
            seen.insert(s);
        EXPECT_TRUE(Holding(*renderer, flat).empty());
        renderer->AdvanceBand();
    }
    const int64_t q[3][2] = {{-20, -20}, {240, -20}, {-20, 240}};
    EXPECT_EQ(seen, ReferenceCoverage(q, kColumns, kRows));
}

TEST_F(ScreenTest, CornersBeyondTheGuardBand) {
    ScreenFaces faces(*renderer);
    // Two corners far above the image (one beyond float range after projection), and corners
    // not a number: nothing converts out of range, and only real rows are drawn.
    const float inf = std::numeric_limits<float>::infinity();
    const int32_t high = faces.Add({{10, -1e20f, 0.5f, 1}, {12, -inf, 0.5f, 1}, {11, 10, 0.5f, 1}});
    const int32_t bad = faces.Add({{0, 0, 0.5f, 1}, {std::nanf(""), 5, 0.5f, 1}, {9, 9, 0.5f, 1}});
    faces.Rasterize(high);
    faces.Rasterize(bad);
    for (const Sample& s : Holding(*renderer, high))
        EXPECT_LT(s.second, 10);
    EXPECT_TRUE(Holding(*renderer, bad).empty());
}

// A corner far to the side just in front of the near plane projects beyond any integer: the
// triangle renders at once and covers what the same triangle projected in doubles covers.
TEST_F(VisibilityTest, AFarCornerInFrontOfTheNearPlane) {
    AddCamera(10.0f);
    // View space: (1e7, 1e7, -1.001), (-3, 1, -5), (2, -3, -8); the camera looks from z = 10.
    AddMesh({{1e7f, 1e7f, 8.999f}, {-3, 1, 5}, {2, -3, 2}}, {{0, 1, 2}});
    const int32_t w = 64, h = 48;
    SetOutput(w, h, 0);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    std::set<Sample> covered;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RenderFrameHeadless(*r, [&](LumicastRenderer& b) {
        for (const Sample& s : Holding(b, 0))
            covered.insert(s);
    }));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    ASSERT_EQ(r->frame.faces[0].cornerLinks[3], 0u); // nothing clipped
    // The reference: the view-space corners through the projection in doubles, then the
    // top-left rule on exact edge functions in doubles.
    const double view[3][3] = {{1e7, 1e7, double(8.999f) - 10.0}, {-3, 1, -5}, {2, -3, -8}};
    double p[3][2];
    for (int k = 0; k < 3; ++k) {
        double out[4];
        for (int i = 0; i < 4; ++i)
            out[i] = double(r->projection[4 * i]) * view[k][0] +
                     double(r->projection[4 * i + 1]) * view[k][1] +
                     double(r->projection[4 * i + 2]) * view[k][2] +
                     double(r->projection[4 * i + 3]);
        p[k][0] = out[0] / out[3];
        p[k][1] = out[1] / out[3];
    }
    const double sigma =
        (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
    int32_t differing = 0, expectedCount = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t c = 0; c < w; ++c) {
            bool inside = true;
            double nearest = 1e300;
            for (int k = 0; k < 3; ++k) {
                const double* a = p[k];
                const double* b = p[(k + 1) % 3];
                const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
                const double e = ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (c - a[0])) *
                                 (sigma > 0 ? 1 : -1);
                nearest = std::min(nearest, std::fabs(e) / len);
                inside = inside && e > 0;
            }
            expectedCount += inside;
            // Samples within a thousandth of a sample of an edge may go either way.
            if (inside != (covered.count({c, y}) > 0) && nearest > 1e-3) ++differing;
        }
    EXPECT_GT(expectedCount, 100);
    EXPECT_EQ(differing, 0);
}

TEST_F(VisibilityTest, ResultsDoNotDependOnTheBandSize) {
    AddCamera(10.0f);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> xy(-4.0f, 4.0f), z(-3.0f, 3.0f);
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    for (int t = 0; t < 40; ++t) {
        for (int k = 0; k < 3; ++k)
            points.push_back({xy(rng), xy(rng), z(rng)});
        tris.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    AddMesh(points, tris);
    const int32_t w = 37, h = 23;
    std::vector<std::vector<uint32_t>> images;
    for (uint64_t lines : {23, 7, 3, 1}) {
        SetOutput(w, h, 0x02);
        auto r = MakeRenderer();
        ASSERT_NE(r, nullptr);
        r->bandBudget = uint64_t(w) * 4 * 4 * 4 * lines;
        ASSERT_TRUE(RenderFrameHeadless(*r));
        images.push_back(Pixels());
    }
    for (size_t i = 1; i < images.size(); ++i)
        EXPECT_EQ(images[i], images[0]) << "band size " << i;
}

} // namespace
} // namespace rendertest
