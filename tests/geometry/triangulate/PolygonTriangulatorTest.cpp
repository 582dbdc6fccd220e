// Polygon triangulator: random polygons in every dominant plane and both windings give n - 2
// faces covering exactly the polygon, wound as added, with the working doubles restored bit for
// bit; the small cases, loops, equal x and far-out coordinates.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "geometry/triangulate/PlanePredicates.h"
#include "geometry/triangulate/PolygonTriangulator.h"
#include "tests/geometry/triangulate/TriangulateTestSupport.h"

namespace triangtest {
namespace {

struct Vec {
    double x, y, z;
};
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Unit(const Vec& a) {
    const double l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}
Vec At(const MeshVertex* v) {
    return {v->work[0], v->work[1], v->work[2]};
}
Vec Minus(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Triangulates the points, laid into the plane through `origin` with normal near `axis`.
struct Case {
    std::vector<P2> polygon;
    Vec normal;
    bool reversed;
};

void CheckTriangulation(const Case& c, const char* what) {
    SCOPED_TRACE(what);
    // An orthonormal frame e1, e2 with e1 x e2 = n.
    const Vec n = Unit(c.normal);
    const Vec helper = std::fabs(n.x) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0};
    const Vec e1 = Unit(Cross(helper, n));
    const Vec e2 = Cross(n, e1);
    std::vector<P2> poly = c.polygon;
    if (c.reversed) std::reverse(poly.begin(), poly.end());

    VertexPool pool;
    std::vector<MeshVertex*> vs;
    for (const P2& p : poly) {
        vs.push_back(pool.Add(3.0 + p.x * e1.x + p.y * e2.x, -7.0 + p.x * e1.y + p.y * e2.y,
                              11.0 + p.x * e1.z + p.y * e2.z));
    }
    std::vector<std::array<double, 3>> before;
    for (MeshVertex* v : vs)
        before.push_back({v->work[0], v->work[1], v->work[2]});

    PolygonTriangulator* t = PolygonTriangulator::Create();
    ASSERT_NE(t, nullptr);
    for (MeshVertex* v : vs)
        t->AddVertex(v);
    FaceList faces;
    ASSERT_EQ(t->Triangulate(&faces.head), 0);
    delete t;

    for (size_t i = 0; i < vs.size(); ++i)
        ASSERT_EQ(std::memcmp(vs[i]->work, before[i].data(), sizeof(double) * 3), 0) << i;
    ASSERT_EQ(faces.Count(), poly.size() - 2);

    // Every face winds the way the polygon was added, and their areas add up to its area.
    const double polygonArea = std::fabs(PolygonArea2(poly)) * 0.5;
    const double wound = c.reversed ? -1.0 : 1.0;
    double sum = 0.0;
    for (MeshFace* f : faces.Table()) {
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(std::find(vs.begin(), vs.end(), C(f, k)) != vs.end());
        const Vec cr = Cross(Minus(At(C(f, 1)), At(C(f, 0))), Minus(At(C(f, 2)), At(C(f, 0))));
        const double signedArea = 0.5 * Dot(cr, n) * wound;
        ASSERT_GT(signedArea, -1e-9 * polygonArea);
        sum += std::fabs(signedArea);
    }
    EXPECT_NEAR(sum, polygonArea, 1e-9 * polygonArea);
}

TEST(PolygonTriangulatorTest, RandomPolygonsInEveryPlaneAndWinding) {
    std::mt19937 rng(1234);
    const std::vector<Vec> normals = {{0.1, -0.2, 1.0}, {1.0, 0.3, -0.2}, {-0.2, 1.0, 0.4}};
    for (int n : {3, 4, 5, 7, 12, 40, 150, 600, 2000}) {
        // The largest size as a star only, to keep the run short.
        for (const Vec& normal : normals) {
            for (bool reversed : {false, true}) {
                const std::string what = "n " + std::to_string(n) + " normal " +
                                         std::to_string(normal.x) + (reversed ? " cw" : " ccw");
                CheckTriangulation({StarPolygon(n, rng), normal, reversed}, what.c_str());
                if (n >= 8 && n < 2000) {
                    CheckTriangulation({CombPolygon(n), normal, reversed},
                                       ("comb " + what).c_str());
                    CheckTriangulation({SpiralPolygon(n & ~1), normal, reversed},
                                       ("spiral " + what).c_str());
                }
            }
        }
    }
}

TEST(PolygonTriangulatorTest, SmallChains) {
    VertexPool pool;
    MeshVertex* a = pool.Add(0, 0);
    MeshVertex* b = pool.Add(1, 0);
    MeshVertex* c = pool.Add(0, 1);
    {
        PolygonTriangulator t;
        FaceList faces;
        EXPECT_EQ(t.TriangulatePlanar(&faces.head), 0);
        EXPECT_EQ(faces.head, nullptr);
    }
    {
        PolygonTriangulator t;
        t.AddVertex(a);
        FaceList faces;
        ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
        ASSERT_EQ(faces.Count(), 1u);
        EXPECT_TRUE(C(faces.head, 0) == a && C(faces.head, 1) == a && C(faces.head, 2) == a);
    }
    {
        // Two vertices a then b give (b, b, a); a repeat of the newest one is dropped.
        PolygonTriangulator t;
        t.AddVertex(a);
        t.AddVertex(b);
        t.AddVertex(b);
        FaceList faces;
        ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
        ASSERT_EQ(faces.Count(), 1u);
        EXPECT_TRUE(C(faces.head, 0) == b && C(faces.head, 1) == b && C(faces.head, 2) == a);
    }
    {
        // A triangle gives one rotation of itself.
        PolygonTriangulator t;
        t.AddVertex(a);
        t.AddVertex(b);
        t.AddVertex(c);
        FaceList faces;
        ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
        ASSERT_EQ(faces.Count(), 1u);
        const MeshFace* f = faces.head;
        const bool rotation = (C(f, 0) == a && C(f, 1) == b && C(f, 2) == c) ||
                              (C(f, 0) == b && C(f, 1) == c && C(f, 2) == a) ||
                              (C(f, 0) == c && C(f, 1) == a && C(f, 2) == b);
        EXPECT_TRUE(rotation);
        EXPECT_EQ(f->flags, 0u);
    }
}

TEST(PolygonTriangulatorTest, LoopsAreCutOffAsTheyClose) {
    VertexPool pool;
    MeshVertex* a = pool.Add(0, 0);
    MeshVertex* b = pool.Add(1, 0);
    {
        // A spike a, b, a: the loop a, b gives (a, b, a) and a stays for the rest.
        PolygonTriangulator t;
        t.AddVertex(a);
        t.AddVertex(b);
        t.AddVertex(a);
        FaceList faces;
        ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
        ASSERT_EQ(faces.Count(), 2u);
        const MeshFace* f = faces.head;
        EXPECT_TRUE(C(f, 0) == a && C(f, 1) == b && C(f, 2) == a);
        const MeshFace* rest = f->next;
        EXPECT_TRUE(C(rest, 0) == a && C(rest, 1) == a && C(rest, 2) == a);
    }
    {
        // A square loop standing in a vertical plane, closed at a, then a triangle in x-y: the
        // loop is cut on its x-y shadow, the rest after projection; 2 + 1 faces, wound as added.
        MeshVertex* p = pool.Add(0, 0, 0);
        MeshVertex* q = pool.Add(1, 0, 0);
        MeshVertex* r = pool.Add(1, 0, 1);
        MeshVertex* s = pool.Add(0, 0, 1);
        MeshVertex* u = pool.Add(2, 1, 0);
        MeshVertex* w = pool.Add(-1, 1, 0);
        PolygonTriangulator t;
        for (MeshVertex* v : {p, q, r, s, p, u, w})
            t.AddVertex(v);
        FaceList faces;
        ASSERT_EQ(t.Triangulate(&faces.head), 0);
        ASSERT_EQ(faces.Count(), 3u);
        std::vector<MeshFace*> tab = faces.Table();
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NE(C(tab[size_t(i)], k), u);
        }
        EXPECT_GT(Area2(tab[2]), 0.0);
        EXPECT_TRUE(C(tab[2], 0) == p || C(tab[2], 1) == p || C(tab[2], 2) == p);
    }
}

// The first triangle (p, v, n) at the leftmost corner v = (0, 0), with p-n on x = 1, and a
// notch corner r to the right of p-n: within the tolerance of the side, r counts as inside and
// the first cut runs from v to r; a little further out the triangle is cut off as it is. The
// same at a large offset, where the tolerance is small next to the coordinates.
TEST(PolygonTriangulatorTest, CornersNearASideCountAsInside) {
    struct Row {
        double beyond; // r's distance to the right of p-n
        bool cutToR;
    };
    for (double offset : {0.0, 1e6}) {
        for (const Row& row : {Row{0.0, true}, Row{0.5e-5, true}, Row{0.99e-5, true},
                               Row{1.2e-5, false}, Row{3e-5, false}, Row{1e-3, false}}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", beyond " << row.beyond);
            VertexPool pool;
            MeshVertex* v = pool.Add(offset + 0.0, 0.0);
            MeshVertex* n = pool.Add(offset + 1.0, -1.0);
            MeshVertex* s = pool.Add(offset + 2.0, -1.0);
            MeshVertex* r = pool.Add(offset + 1.0 + row.beyond, 0.0);
            MeshVertex* u = pool.Add(offset + 2.0, 1.0);
            MeshVertex* p = pool.Add(offset + 1.0, 1.0);
            PolygonTriangulator t;
            for (MeshVertex* c : {v, n, s, r, u, p})
                t.AddVertex(c);
            FaceList faces;
            ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
            ASSERT_EQ(faces.Count(), 4u);
            const MeshFace* f = faces.head;
            const bool hasV = C(f, 0) == v || C(f, 1) == v || C(f, 2) == v;
            const bool hasR = C(f, 0) == r || C(f, 1) == r || C(f, 2) == r;
            EXPECT_TRUE(hasV);
            EXPECT_EQ(hasR, row.cutToR);
        }
    }
}

TEST(PolygonTriangulatorTest, EqualXAndFarCoordinates) {
    // All corners on one vertical line still give n - 2 (flat) faces.
    {
        VertexPool pool;
        PolygonTriangulator t;
        for (int i = 0; i < 6; ++i)
            t.AddVertex(pool.Add(5.0, double(i * i)));
        FaceList faces;
        ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
        EXPECT_EQ(faces.Count(), 4u);
    }
    // A comb far out on x: the search for the leftmost vertex inside starts at infinity, so
    // corners beyond 1e10 become diagonal ends like any other.
    for (double offset : {2e10, -3e10}) {
        std::vector<P2> comb = CombPolygon(40);
        for (P2& p : comb)
            p.x = p.x * 1000.0 + offset;
        VertexPool pool;
        PolygonTriangulator t;
        for (MeshVertex* v : pool.AddAll(comb))
            t.AddVertex(v);
        FaceList faces;
        ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
        ASSERT_EQ(faces.Count(), comb.size() - 2);
        double sum = 0.0;
        for (MeshFace* f : faces.Table()) {
            EXPECT_GE(Area2(f), 0.0);
            sum += std::fabs(Area2(f));
        }
        EXPECT_NEAR(sum, PolygonArea2(comb), 1e-6 * PolygonArea2(comb));
    }
    // A corner that is not finite: the indexed cutting gives up and the ring walk cuts every
    // face, each with three of the polygon's own corners.
    for (double bad : {NAN, INFINITY}) {
        std::vector<P2> comb = CombPolygon(40);
        comb[7].x = bad;
        VertexPool pool;
        PolygonTriangulator t;
        const std::vector<MeshVertex*> vs = pool.AddAll(comb);
        for (MeshVertex* v : vs)
            t.AddVertex(v);
        FaceList faces;
        ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
        ASSERT_EQ(faces.Count(), comb.size() - 2);
        for (MeshFace* f : faces.Table()) {
            EXPECT_EQ(f->flags, 0u);
            for (const MeshCorner& c : f->corner)
                EXPECT_NE(std::find(vs.begin(), vs.end(), c.vertex), vs.end());
        }
    }
}

TEST(PlanePredicatesTest, DistancesAndTriangleRules) {
    EXPECT_DOUBLE_EQ(SquaredDistance2D({1, 2}, {4, 6}), 25.0);
    EXPECT_DOUBLE_EQ(SegmentDistanceSquared2D({0, 0}, {10, 0}, {5, 3}), 9.0);
    EXPECT_DOUBLE_EQ(SegmentDistanceSquared2D({0, 0}, {10, 0}, {-3, 4}), 25.0);
    EXPECT_DOUBLE_EQ(SegmentDistanceSquared2D({0, 0}, {10, 0}, {13, 4}), 25.0);
    EXPECT_DOUBLE_EQ(SegmentDistanceSquared2D({2, 2}, {2, 2}, {5, 6}), 25.0);
    // The tolerance is compared with a squared distance.
    EXPECT_TRUE(IsNearSegment2D({0, 0}, {10, 0}, {5, 0.99e-5}, 1e-10));
    EXPECT_FALSE(IsNearSegment2D({0, 0}, {10, 0}, {5, 2e-5}, 1e-10));
    // Closed rule: the right end counts, the top does not; half-open drops the right end.
    EXPECT_TRUE(PointInTriangleClosed({0, 0}, {4, 0}, {0, 4}, {2, 2}));
    EXPECT_FALSE(PointInTriangleHalfOpen({0, 0}, {4, 0}, {0, 4}, {2, 2}));
    EXPECT_TRUE(PointInTriangleHalfOpen({0, 0}, {4, 0}, {0, 4}, {0, 2}));
    EXPECT_FALSE(PointInTriangleClosed({0, 0}, {4, 0}, {0, 4}, {0, 4}));
    EXPECT_TRUE(PointInTriangleClosed({0, 0}, {4, 0}, {0, 4}, {0, 0}));
}

} // namespace
} // namespace triangtest
