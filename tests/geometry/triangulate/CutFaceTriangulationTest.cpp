// Constrained triangulation of a cut face: plain boundaries in any plane and winding, interior
// points snapped, on edges and in faces, segments along edges, through vertices, across faces
// and across each other, random cut faces whose every segment ends as cut-marked edges, and the
// step limit.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>

#include "geometry/triangulate/CutFaceTriangulation.h"
#include "geometry/triangulate/PlanePredicates.h"
#include "tests/geometry/triangulate/TriangulateTestSupport.h"

namespace triangtest {
namespace {

struct CutFace {
    std::vector<MeshVertex*> boundary, interior;
    std::vector<std::pair<MeshVertex*, MeshVertex*>> segments;
};

// Runs the triangulation; the record's crossing vertices go to `made` (freed with it).
struct Result {
    OSIErr status = 0;
    FaceList faces;
    MeshVertex* made = nullptr;
    ~Result() { VertexListFree(&made); }
    std::vector<MeshVertex*> Made() const { return VertexListTable(made); }
};

void Cut(const CutFace& in, Result* r) {
    CutFaceTriangulation* t = CutFaceTriangulation::Create(
        int32_t(in.boundary.size()), int32_t(in.interior.size()), int32_t(in.segments.size()));
    ASSERT_NE(t, nullptr);
    std::copy(in.boundary.begin(), in.boundary.end(), t->boundary.begin());
    std::copy(in.interior.begin(), in.interior.end(), t->interior.begin());
    for (size_t i = 0; i < in.segments.size(); ++i)
        t->segments[i] = {in.segments[i].first, in.segments[i].second};
    r->status = t->Triangulate(&r->faces.head);
    r->made = t->TakeNewVertices();
    delete t;
}

int CutMarkOf(const MeshFace* f, const MeshVertex* u, const MeshVertex* w) {
    for (int k = 0; k < 3; ++k) {
        const MeshVertex* a = C(f, k);
        const MeshVertex* b = C(f, (k + 1) % 3);
        if ((a == u && b == w) || (a == w && b == u))
            return (f->flags & (kFaceCutEdge0 << k)) ? 1 : 0;
    }
    return -1;
}

// How many faces have edge u-w, and whether every one of them has it cut-marked.
std::pair<int, bool> EdgeState(const Result& r, const MeshVertex* u, const MeshVertex* w) {
    int count = 0;
    bool marked = true;
    for (MeshFace* f : r.faces.Table()) {
        const int m = CutMarkOf(f, u, w);
        if (m < 0) continue;
        ++count;
        marked = marked && m == 1;
    }
    return {count, marked};
}

// a reaches b along cut-marked edges whose vertices lie on the segment a-b, getting closer to b
// at each step.
bool CutPath(const Result& r, MeshVertex* a, MeshVertex* b) {
    MeshVertex* cur = a;
    for (int step = 0; step < 200 && cur != b; ++step) {
        MeshVertex* best = nullptr;
        const double here = SquaredDistance2D(WorkingXY(cur), WorkingXY(b));
        for (MeshFace* f : r.faces.Table()) {
            for (int k = 0; k < 3; ++k) {
                if (!(f->flags & (kFaceCutEdge0 << k))) continue;
                MeshVertex* u = C(f, k);
                MeshVertex* w = C(f, (k + 1) % 3);
                MeshVertex* other = u == cur ? w : w == cur ? u : nullptr;
                if (!other || !IsNearSegment2D(a, b, other, 1e-8)) continue;
                if (SquaredDistance2D(WorkingXY(other), WorkingXY(b)) < here) best = other;
            }
        }
        if (!best) return false;
        cur = best;
    }
    return cur == b;
}

double AreaSum(const Result& r) {
    double s = 0.0;
    for (MeshFace* f : r.faces.Table())
        s += Area2(f);
    return s * 0.5;
}

// The area of a boundary in the working x-y plane.
double Area(const std::vector<MeshVertex*>& ring) {
    std::vector<P2> p;
    for (MeshVertex* v : ring)
        p.push_back({v->work[0], v->work[1]});
    return 0.5 * PolygonArea2(p);
}

TEST(CutFaceTriangulationTest, BoundaryAloneInAnyPlaneAndWinding) {
    // A triangle gives one face wound like it.
    {
        VertexPool pool;
        CutFace in;
        in.boundary = {pool.Add(0, 0), pool.Add(4, 0), pool.Add(0, 3)};
        Result r;
        Cut(in, &r);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.faces.Count(), 1u);
        EXPECT_GT(Area2(r.faces.head), 0.0);
    }
    // A hexagon in the x-z plane given clockwise seen from +y, and one in y-z counter-clockwise:
    // the faces wind like the boundary's order, and every working double is restored exactly.
    for (bool clockwise : {false, true}) {
        for (int plane = 0; plane < 3; ++plane) {
            VertexPool pool;
            CutFace in;
            std::vector<std::array<double, 3>> before;
            for (int i = 0; i < 6; ++i) {
                const double a = (clockwise ? -1.0 : 1.0) * 2.0 * M_PI * i / 6.0;
                const double u = 3.0 * std::cos(a) + 0.1, v = 2.0 * std::sin(a) - 0.2;
                // Frames whose normals lean on x, y and z in turn.
                const double frames[3][2][3] = {{{0.1, 1, 0}, {0, 0.2, 1}},
                                                {{1, 0.1, 0}, {0, 0.2, 1}},
                                                {{1, 0, 0.1}, {0, 1, 0.2}}};
                const auto& e = frames[plane];
                const double p[3] = {1.0 + u * e[0][0] + v * e[1][0],
                                     -2.0 + u * e[0][1] + v * e[1][1],
                                     0.5 + u * e[0][2] + v * e[1][2]};
                in.boundary.push_back(pool.Add(p[0], p[1], p[2]));
                before.push_back({p[0], p[1], p[2]});
            }
            // The boundary's own normal by Newell's sums.
            double n[3] = {0, 0, 0};
            for (size_t i = 0; i < 6; ++i) {
                const double* a = in.boundary[i]->work;
                const double* b = in.boundary[(i + 1) % 6]->work;
                n[0] += (a[1] - b[1]) * (a[2] + b[2]);
                n[1] += (a[2] - b[2]) * (a[0] + b[0]);
                n[2] += (a[0] - b[0]) * (a[1] + b[1]);
            }
            Result r;
            Cut(in, &r);
            ASSERT_EQ(r.status, 0);
            ASSERT_EQ(r.faces.Count(), 4u);
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(std::memcmp(in.boundary[i]->work, before[i].data(), 24), 0);
            for (MeshFace* f : r.faces.Table()) {
                const double* a = C(f, 0)->work;
                const double* b = C(f, 1)->work;
                const double* c = C(f, 2)->work;
                const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                const double cr[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                      e1[0] * e2[1] - e1[1] * e2[0]};
                EXPECT_GT(cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2], 0.0);
                EXPECT_EQ(f->flags, 0u);
            }
        }
    }
}

TEST(CutFaceTriangulationTest, InteriorPoints) {
    // A square; its two faces share the diagonal (0,0)-(4,4) or (4,0)-(0,4).
    const auto square = [](VertexPool& pool) {
        return std::vector<MeshVertex*>{pool.Add(0, 0), pool.Add(4, 0), pool.Add(4, 4),
                                        pool.Add(0, 4)};
    };
    {
        // Within 1e-5 of a corner: not inserted, and the segment that named it names the corner.
        VertexPool pool;
        CutFace in;
        in.boundary = square(pool);
        MeshVertex* p = pool.Add(4.0 + 4e-6, 4.0 - 4e-6);
        MeshVertex* q = pool.Add(1, 2);
        in.interior = {p, q};
        in.segments = {{q, p}};
        Result r;
        Cut(in, &r);
        ASSERT_EQ(r.status, 0);
        for (MeshFace* f : r.faces.Table()) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NE(C(f, k), p);
        }
        EXPECT_TRUE(EdgeState(r, q, in.boundary[2]).second);
        EXPECT_GT(EdgeState(r, q, in.boundary[2]).first, 0);
    }
    {
        // On the inner diagonal: both faces split, four faces round the point.
        VertexPool pool;
        CutFace in;
        in.boundary = square(pool);
        Result probe;
        Cut(in, &probe);
        ASSERT_EQ(probe.faces.Count(), 2u);
        const MeshFace* f = probe.faces.head;
        int inner = 0;
        while (CutMarkOf(f->next, C(f, inner), C(f, (inner + 1) % 3)) < 0)
            ++inner;
        const double* a = C(f, inner)->work;
        const double* b = C(f, (inner + 1) % 3)->work;
        MeshVertex* p = pool.Add(0.5 * (a[0] + b[0]) + 1e-7, 0.5 * (a[1] + b[1]));
        in.interior = {p};
        Result r;
        Cut(in, &r);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.faces.Count(), 4u);
        for (MeshFace* g : r.faces.Table())
            EXPECT_TRUE(C(g, 0) == p || C(g, 1) == p || C(g, 2) == p);
        EXPECT_NEAR(AreaSum(r), 16.0, 1e-6);
    }
    {
        // Near a border edge, inside: the face holding it is split in three.
        VertexPool pool;
        CutFace in;
        in.boundary = square(pool);
        MeshVertex* p = pool.Add(1.0, 1e-6);
        in.interior = {p};
        Result r;
        Cut(in, &r);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.faces.Count(), 4u);
        EXPECT_NEAR(AreaSum(r), 16.0, 1e-9);
    }
    {
        // Outside every face.
        VertexPool pool;
        CutFace in;
        in.boundary = square(pool);
        in.interior = {pool.Add(7, 7)};
        Result r;
        Cut(in, &r);
        EXPECT_EQ(r.status, kErrPointInNoFace);
        EXPECT_EQ(r.faces.head, nullptr);
    }
}

TEST(CutFaceTriangulationTest, Segments) {
    VertexPool pool;
    // A regular octagon.
    std::vector<MeshVertex*> oct;
    for (int i = 0; i < 8; ++i) {
        const double a = 2.0 * M_PI * (i + 0.5) / 8.0;
        oct.push_back(pool.Add(10.0 * std::cos(a), 10.0 * std::sin(a)));
    }
    {
        // Along a border edge: its one face gets the mark. From a vertex to itself: nothing.
        CutFace in;
        in.boundary = oct;
        in.segments = {{oct[0], oct[1]}, {oct[3], oct[3]}};
        Result r;
        Cut(in, &r);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(EdgeState(r, oct[0], oct[1]), std::make_pair(1, true));
        int marks = 0;
        for (MeshFace* f : r.faces.Table())
            marks += __builtin_popcount(f->flags & kFaceCutEdges);
        EXPECT_EQ(marks, 1);
    }
    {
        // Through a vertex: two marked edges, each on both faces beside it.
        CutFace in;
        in.boundary = oct;
        MeshVertex* mid = pool.Add(0, 0);
        MeshVertex* left = pool.Add(-5, 0);
        MeshVertex* right = pool.Add(5, 0);
        in.interior = {mid, left, right};
        in.segments = {{left, right}};
        Result r;
        Cut(in, &r);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(EdgeState(r, left, mid), std::make_pair(2, true));
        EXPECT_EQ(EdgeState(r, mid, right), std::make_pair(2, true));
        EXPECT_NEAR(AreaSum(r), Area(oct), 1e-9 * Area(oct));
    }
    {
        // Across many faces, then a second segment crossing the first: one new vertex at the
        // crossing, four marked halves, and the faces still cover the octagon.
        CutFace in;
        in.boundary = oct;
        in.segments = {{oct[0], oct[4]}, {oct[2], oct[6]}};
        Result r;
        Cut(in, &r);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.Made().size(), 1u);
        MeshVertex* x = r.made;
        EXPECT_NEAR(x->work[0], 0.0, 1e-9);
        EXPECT_NEAR(x->work[1], 0.0, 1e-9);
        EXPECT_EQ(x->position.x, float(x->work[0]));
        for (MeshVertex* end : {oct[0], oct[4], oct[2], oct[6]})
            EXPECT_EQ(EdgeState(r, x, end), std::make_pair(2, true));
        EXPECT_NEAR(AreaSum(r), Area(oct), 1e-9 * Area(oct));
        for (MeshFace* f : r.faces.Table()) {
            EXPECT_GT(Area2(f), 0.0);
            EXPECT_EQ(f->flags & ~kFaceCutEdges, 0u);
        }
    }
}

TEST(CutFaceTriangulationTest, RandomCutFacesMarkEverySegment) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-6.0, 6.0);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        VertexPool pool;
        CutFace in;
        const int n = 5 + round % 9;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * (i + 0.3) / n;
            in.boundary.push_back(pool.Add(10.0 * std::cos(a), 10.0 * std::sin(a)));
        }
        const int m = round % 7;
        for (int i = 0; i < m; ++i)
            in.interior.push_back(pool.Add(coord(rng), coord(rng)));
        std::vector<MeshVertex*> ends = in.boundary;
        ends.insert(ends.end(), in.interior.begin(), in.interior.end());
        std::uniform_int_distribution<size_t> pick(0, ends.size() - 1);
        const int k = round % 4;
        for (int i = 0; i < k; ++i)
            in.segments.push_back({ends[pick(rng)], ends[pick(rng)]});
        const double area = Area(in.boundary);
        Result r;
        Cut(in, &r);
        ASSERT_EQ(r.status, 0);
        EXPECT_NEAR(AreaSum(r), area, 1e-9 * area);
        for (MeshFace* f : r.faces.Table()) {
            EXPECT_GT(Area2(f), 0.0);
            EXPECT_EQ(f->flags & ~kFaceCutEdges, 0u);
        }
        for (auto [a, b] : in.segments) {
            if (a != b) {
                EXPECT_TRUE(CutPath(r, a, b));
            }
        }
    }
}

TEST(CutFaceTriangulationTest, SegmentOfMoreThanFiftyStepsFails) {
    // A long strip with a vertex at every unit of its two long sides: the segment along its
    // middle crosses every face.
    VertexPool pool;
    CutFace in;
    for (int i = 0; i <= 40; ++i)
        in.boundary.push_back(pool.Add(double(i), 0.0));
    MeshVertex* right = pool.Add(40.5, 0.5);
    in.boundary.push_back(right);
    for (int i = 40; i >= 0; --i)
        in.boundary.push_back(pool.Add(double(i), 1.0));
    MeshVertex* left = pool.Add(-0.5, 0.5);
    in.boundary.push_back(left);
    in.segments = {{left, right}};
    Result r;
    Cut(in, &r);
    EXPECT_EQ(r.status, kErrSegmentTooLong);
    EXPECT_EQ(r.faces.head, nullptr);
    // The same strip with a short segment is fine.
    in.segments = {{in.boundary[3], in.boundary[size_t(42 + 40 - 3 + 1)]}};
    Result ok;
    Cut(in, &ok);
    EXPECT_EQ(ok.status, 0);
}

} // namespace
} // namespace triangtest
