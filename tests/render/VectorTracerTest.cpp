// The vector tracer's visibility and depth marks on hand-made frames (faces given by their
// projected corners): face order by depth ranges, corner tests and per-cell plane depths against
// a brute-force reading, shared edges, outline edges hidden and shown, and corners far outside
// the grid.
#include <chrono>
#include <cmath>
#include <random>

#include "render/vector/VectorTracer.h"
#include "render/visibility/Visibility.h"
#include "tests/render/VectorTestSupport.h"

namespace vectortest {
namespace {

// A frame of faces given by their projected corners (x, y, depth), three or four each.
struct HandFrame {
    std::vector<std::vector<ScreenPoint>> corners;
    VectorFrame frame;

    explicit HandFrame(std::vector<std::vector<ScreenPoint>> faces) : corners(std::move(faces)) {
        frame.render.faces.resize(corners.size());
        frame.faces.resize(corners.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            RenderFace& rf = frame.render.faces[i];
            for (size_t k = 0; k < corners[i].size(); ++k)
                rf.cornerLinks[k] = MakeCornerLink(&corners[i][k], int(k));
            frame.faces[i].render = &rf;
        }
    }
    void Draw(RegionMap& map, int32_t i) {
        map.faces = frame.faces.data();
        const auto& c = corners[size_t(i)];
        RasteriseFaceTriangle(map, frame, i, c[0], c[1], c[2]);
        if (c.size() == 4) RasteriseFaceTriangle(map, frame, i, c[0], c[2], c[3]);
    }
};

std::unique_ptr<RegionMap> Blank(int32_t w, int32_t h) {
    std::unique_ptr<RegionMap> m = NewRegionMap(w, h, 1);
    m->Clear();
    m->ClearEdgeMap();
    return m;
}

// The cells one face alone covers.
std::vector<char> Coverage(HandFrame& f, int32_t i, int32_t w, int32_t h) {
    std::unique_ptr<RegionMap> m = Blank(w, h);
    f.Draw(*m, i);
    std::vector<char> c;
    for (int32_t k = 0; k < w * h; ++k)
        c.push_back(m->cells[size_t(k)] != 0);
    return c;
}

TEST(VectorTracerTest, SeparateDepthRangesNeedNoPlaneDepth) {
    for (bool nearFirst : {true, false}) {
        HandFrame f({{{0, 0, 1}, {10, 0, 1}, {0, 10, 2}}, {{0, 0, 5}, {10, 0, 6}, {10, 10, 5}}});
        std::unique_ptr<RegionMap> m = Blank(10, 10);
        f.Draw(*m, nearFirst ? 0 : 1);
        f.Draw(*m, nearFirst ? 1 : 0);
        EXPECT_EQ(f.frame.planeDepths, 0);
        const std::vector<char> a = Coverage(f, 0, 10, 10), b = Coverage(f, 1, 10, 10);
        int32_t shared = 0;
        for (int32_t k = 0; k < 100; ++k) {
            if (a[size_t(k)]) { EXPECT_EQ(m->cells[size_t(k)], FaceWord(0)); }
            if (!a[size_t(k)] && b[size_t(k)]) { EXPECT_EQ(m->cells[size_t(k)], FaceWord(1)); }
            shared += a[size_t(k)] && b[size_t(k)];
        }
        EXPECT_GT(shared, 10);
    }
}

TEST(VectorTracerTest, IntersectingFacesAreSettledPerCell) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> xy(-4.0f, 20.0f), z(1.0f, 9.0f);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<std::vector<ScreenPoint>> faces;
        for (int i = 0; i < 3; ++i) {
            std::vector<ScreenPoint> c;
            for (int k = 0; k < 3; ++k)
                c.push_back({xy(rng), xy(rng), z(rng), 1.0f});
            faces.push_back(c);
        }
        if (trial % 5 == 0) faces[1] = faces[0]; // coplanar twins: the first keeps its cells
        HandFrame f(faces);
        std::unique_ptr<RegionMap> m = Blank(16, 16);
        for (int32_t i = 0; i < 3; ++i)
            f.Draw(*m, i);
        std::vector<std::vector<char>> cover;
        for (int32_t i = 0; i < 3; ++i)
            cover.push_back(Coverage(f, i, 16, 16));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                // The nearest plane among the faces covering the cell, ties to the first drawn.
                int32_t best = -1;
                double depth = 0.0;
                for (int32_t i = 0; i < 3; ++i) {
                    if (!cover[size_t(i)][size_t(y * 16 + x)]) continue;
                    const double d = FacePlaneDepth(f.frame.render.faces[size_t(i)], x, y);
                    if (best < 0 || d < depth) {
                        best = i;
                        depth = d;
                    }
                }
                const uint32_t expected = best < 0 ? 0 : FaceWord(best);
                const uint32_t got = m->GetCell(x, y);
                if (got == expected) continue;
                // Pairs settled by their ranges or corners agree with the planes over the
                // whole face, up to rounding at a shared depth.
                ASSERT_GE(best, 0);
                const double dg =
                    FacePlaneDepth(f.frame.render.faces[size_t(FaceWordIndex(got))], x, y);
                EXPECT_NEAR(dg, depth, 1e-4) << "trial " << trial << " cell " << x << "," << y;
            }
    }
}

TEST(VectorTracerTest, QuadBehindAPlaneIsOrderedByItsCorners) {
    // A plane tilted from depth 2 to 8 across the grid, then a quad whose depth range overlaps
    // it (4..5) but whose corners all lie behind it.
    HandFrame f({{{0, 0, 2}, {20, 0, 8}, {20, 20, 8}, {0, 20, 2}},
                 {{2, 2, 4.5f}, {6, 2, 4.9f}, {6, 6, 5}, {2, 6, 4}}});
    std::unique_ptr<RegionMap> m = Blank(20, 20);
    f.Draw(*m, 0);
    const int64_t before = f.frame.planeDepths;
    f.Draw(*m, 1);
    EXPECT_EQ(f.frame.faces[0].orderCache & 3u, 1u);
    EXPECT_LE(f.frame.planeDepths - before, 8); // corner tests only, no per-cell depths
    for (int32_t k = 0; k < 400; ++k)
        EXPECT_EQ(m->cells[size_t(k)], FaceWord(0));
}

TEST(VectorTracerTest, SharedEdgesGiveEveryCellToOneFace) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xy(-3.0f, 19.0f);
    for (int trial = 0; trial < 100; ++trial) {
        const ScreenPoint a{xy(rng), xy(rng), 1, 1}, b{xy(rng), xy(rng), 1, 1};
        const ScreenPoint c{xy(rng), xy(rng), 1, 1}, d{xy(rng), xy(rng), 1, 1};
        HandFrame f({{a, b, c}, {a, b, d}});
        const std::vector<char> p = Coverage(f, 0, 16, 16), q = Coverage(f, 1, 16, 16);
        // Only when c and d lie on opposite sides of a-b do the two triangles meet along it.
        const double sc =
            (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        const double sd =
            (double(b.x) - a.x) * (double(d.y) - a.y) - (double(b.y) - a.y) * (double(d.x) - a.x);
        if (!(sc * sd < 0)) continue;
        for (size_t k = 0; k < p.size(); ++k)
            EXPECT_FALSE(p[k] && q[k]) << "trial " << trial << " cell " << k;
    }
}

TEST(VectorTracerTest, OutlineEdgesHiddenAndShown) {
    // A left face and a right face at depth 1 meeting at x = 4; a third face whose outline
    // edge runs along x = 4 at depth 5 (behind both) or 0.5 (in front).
    for (float edgeDepth : {5.0f, 0.5f}) {
        HandFrame f({{{0, 0, 1}, {4, 0, 1}, {4, 8, 1}, {0, 8, 1}},
                     {{4, 0, 1}, {8, 0, 1}, {8, 8, 1}, {4, 8, 1}},
                     {{4, 1, edgeDepth}, {4, 7, edgeDepth}, {8, 7, edgeDepth}, {8, 1, edgeDepth}}});
        std::unique_ptr<RegionMap> m = Blank(8, 8);
        f.Draw(*m, 0);
        f.Draw(*m, 1);
        TraceEdgeOnLattice(*m, f.frame, 2, f.corners[2][0], f.corners[2][1]);
        int32_t marks = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                marks += m->GetEdgeBits(x, y) != 0;
        if (edgeDepth > 1.0f)
            EXPECT_EQ(marks, 0);
        else
            EXPECT_EQ(m->GetEdgeBits(4, 3), 2u);
    }
    // The same edge where it borders its own face: marked, whatever its depth.
    HandFrame f({{{0, 0, 1}, {4, 0, 1}, {4, 8, 1}, {0, 8, 1}},
                 {{4, 1, 5}, {4, 7, 5}, {8, 7, 5}, {8, 1, 5}}});
    std::unique_ptr<RegionMap> m = Blank(8, 8);
    f.Draw(*m, 0);
    f.Draw(*m, 1);
    TraceEdgeOnLattice(*m, f.frame, 1, f.corners[1][0], f.corners[1][1]);
    for (int32_t y = 1; y < 7; ++y)
        EXPECT_EQ(m->GetEdgeBits(4, y), 2u) << y;
    EXPECT_EQ(m->GetEdgeBits(4, 0), 0u);
    // An edge over empty cells marks nothing; an edge with equal ends' y tests one row.
    std::unique_ptr<RegionMap> empty = Blank(8, 8);
    TraceEdgeOnLattice(*empty, f.frame, 1, f.corners[1][0], f.corners[1][1]);
    for (int32_t k = 0; k < 8 * empty->edgeStride; ++k)
        EXPECT_EQ(empty->edges[size_t(k)], 0);
}

TEST(VectorTracerTest, CornersFarOutsideFinishAtOnce) {
    const float far = 1e30f;
    HandFrame f({{{-far, -far, 1}, {far, 3, 1}, {2, far, 1}},
                 {{3, -far, 2}, {5, 6, 2}, {-far, 6, 2}},
                 {{std::nanf(""), 1, 1}, {5, 5, 1}, {1, 5, 1}}});
    std::unique_ptr<RegionMap> m = Blank(64, 48);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < 3; ++i)
        f.Draw(*m, i);
    for (int32_t i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            TraceEdgeOnLattice(*m, f.frame, i, f.corners[size_t(i)][size_t(k)],
                               f.corners[size_t(i)][size_t((k + 1) % 3)]);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_EQ(m->GetCell(10, 10), FaceWord(0));
}

TEST(VectorTracerTest, EdgeOnFacesAndEdgeDepths) {
    // Corners on one screen line: the plane is seen edge-on.
    HandFrame f({{{0, 0, 3}, {4, 4, 7}, {8, 8, 5}}});
    VectorFace& face = f.frame.faces[0];
    for (double x : {0.0, 3.0, 100.0}) {
        const double d = FaceDepthAt(f.frame, face, x, 1.0);
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_EQ(d, 3.0);
    }
    const ScreenPoint a{0, 0, 2, 1}, b{10, 0, 12, 1};
    EXPECT_DOUBLE_EQ(EdgeDepthAt(a, b, 5, 7), 7.0);
    EXPECT_DOUBLE_EQ(EdgeDepthAt(a, b, 20, 0), 22.0); // not clamped to the ends
    EXPECT_DOUBLE_EQ(EdgeDepthAt(a, a, 20, 0), 2.0);
}

} // namespace
} // namespace vectortest
