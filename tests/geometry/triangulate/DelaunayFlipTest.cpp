// Delaunay edge flips: the four-point cases, a fan of thin triangles, random triangulations
// left with no flippable edge (checked by an independent in-circle determinant), neighbour
// links, an edge of three faces, and the in-circle and segment predicates.
#include <gtest/gtest.h>

#include "geometry/triangulate/DelaunayFlip.h"
#include "geometry/triangulate/PlanePredicates.h"
#include "geometry/triangulate/PolygonTriangulator.h"
#include "tests/geometry/triangulate/TriangulateTestSupport.h"

namespace triangtest {
namespace {

// Passing one call as the next argument of another builds a list from its tail, so the outermost
// face becomes the head.
MeshFace* Face(MeshVertex* a, MeshVertex* b, MeshVertex* c, MeshFace* next = nullptr) {
    MeshFace* f = FaceListAllocate(1);
    f->corner[0].vertex = a, f->corner[1].vertex = b, f->corner[2].vertex = c;
    f->flags = 0;
    f->next = next;
    return f;
}

// Corners are compared by position, so a rotated copy of the same triangle does not match and the
// tests pin the exact corner order.
bool Same(const MeshFace* f, const MeshVertex* a, const MeshVertex* b, const MeshVertex* c) {
    return C(f, 0) == a && C(f, 1) == b && C(f, 2) == c;
}

// Neighbour links agree with the faces: the linked edge has the same two vertices and links
// back; a border edge has no other face.
void CheckLinks(const FaceList& faces) {
    for (MeshFace* f : faces.Table()) {
        for (int k = 0; k < 3; ++k) {
            // A link packs the neighbour's address with the index of its matching edge in the low
            // two bits. Zero means no neighbour.
            const uintptr_t l = EdgeNeighbourLink(f, k);
            MeshVertex* a = C(f, k);
            MeshVertex* b = C(f, (k + 1) % 3);
            if (!l) {
                // A zero link is confirmed by searching the other faces for the edge in both
                // directions, so a missed neighbour fails here.
                for (MeshFace* g : faces.Table()) {
                    if (g == f) continue;
                    for (int m = 0; m < 3; ++m) {
                        MeshVertex* u = C(g, m);
                        MeshVertex* w = C(g, (m + 1) % 3);
                        EXPECT_FALSE((u == a && w == b) || (u == b && w == a));
                    }
                }
                continue;
            }
            // Masking off the two low bits gives back the pointer, which relies on faces being
            // aligned to at least four bytes.
            MeshFace* g = reinterpret_cast<MeshFace*>(l & ~uintptr_t(3));
            const int j = int(l & 3);
            MeshVertex* u = C(g, j);
            MeshVertex* w = C(g, (j + 1) % 3);
            EXPECT_TRUE((u == a && w == b) || (u == b && w == a));
            // The link must return to this very face and edge index, not merely to some face
            // holding the same two vertices.
            EXPECT_EQ(EdgeNeighbourLink(g, j), reinterpret_cast<uintptr_t>(f) | uintptr_t(k));
        }
    }
}

TEST(DelaunayFlipTest, EmptyAndSingle) {
    EXPECT_EQ(DelaunayFlipFaces(nullptr), 0);
    VertexPool pool;
    MeshVertex* a = pool.Add(0, 0);
    MeshVertex* b = pool.Add(1, 0);
    MeshVertex* c = pool.Add(0, 1);
    FaceList faces{Face(a, b, c)};
    // A nonzero pattern is set first so that clearing or rewriting the flags of a lone face would
    // show.
    faces.head->flags = 0x7;
    EXPECT_EQ(DelaunayFlipFaces(faces.head), 0);
    EXPECT_TRUE(Same(faces.head, a, b, c));
    EXPECT_EQ(faces.head->flags, 0x7u);
}

TEST(DelaunayFlipTest, FourPointCases) {
    struct Row {
        const char* what;
        P2 a, b, c, d; // faces (a, b, c) and (b, a, d): shared edge a-b
        bool flips;
    };
    // In the first row the circle through a, b, c has centre (4, 0) and radius 5, so d at x = 1 is
    // inside, and c-d measures 2 against 6 for a-b. In the reflex row d lies on c's side of a-b,
    // so c-d does not cross it. In the last row the circle reaches x = 3.33, past d at 2.5, but
    // c-d measures 2.8 against 2, so the edge stays.
    const Row rows[] = {
        {"long diagonal, d inside the circle", {0, -3}, {0, 3}, {-1, 0}, {1, 0}, true},
        {"cocircular", {0, -1}, {0, 1}, {-1, 0}, {1, 0}, false},
        {"reflex corner", {0, -3}, {0, 3}, {-1, 0}, {-0.5, 0}, false},
        {"other diagonal as long", {0, -1}, {0, 1}, {-1.5, 0}, {0.5, 0}, false},
        {"inside the circle but other diagonal longer",
         {0, -1},
         {0, 1},
         {-0.3, 0},
         {2.5, 0},
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        VertexPool pool;
        MeshVertex* a = pool.Add(r.a.x, r.a.y);
        MeshVertex* b = pool.Add(r.b.x, r.b.y);
        MeshVertex* c = pool.Add(r.c.x, r.c.y);
        MeshVertex* d = pool.Add(r.d.x, r.d.y);
        MeshFace* g = Face(b, a, d);
        FaceList faces{Face(a, b, c, g)};
        MeshFace* f = faces.head;
        ASSERT_EQ(DelaunayFlipFaces(f), 0);
        if (r.flips) {
            // A flip rewrites both faces in place: f and g keep their addresses and now share c-d,
            // with the winding unchanged.
            EXPECT_TRUE(Same(f, c, a, d));
            EXPECT_TRUE(Same(g, c, d, b));
        } else {
            EXPECT_TRUE(Same(f, a, b, c));
            EXPECT_TRUE(Same(g, b, a, d));
        }
        EXPECT_EQ(f->flags | g->flags, 0u);
        CheckLinks(faces);
    }
}

TEST(DelaunayFlipTest, FanOfThinTrianglesEndsDelaunay) {
    // A convex polygon fanned from one corner: many long thin triangles.
    VertexPool pool;
    std::vector<MeshVertex*> ring;
    for (int i = 0; i < 24; ++i) {
        const double a = 2.0 * M_PI * i / 24.0;
        ring.push_back(pool.Add(10.0 * std::cos(a), 4.0 * std::sin(a)));
    }
    FaceList faces;
    // Each face is put in front of the list, so counting down leaves the 22 faces in ascending
    // order around the ring.
    for (int i = 22; i >= 1; --i)
        faces.head = Face(ring[0], ring[size_t(i)], ring[size_t(i + 1)], faces.head);
    double before = 0.0;
    for (MeshFace* f : faces.Table())
        before += Area2(f);
    // The fan must start with something to flip, or the zero count after the call would prove
    // nothing.
    ASSERT_GT(FlippableEdges(faces), 0);
    ASSERT_EQ(DelaunayFlipFaces(faces.head), 0);
    EXPECT_EQ(FlippableEdges(faces), 0);
    double after = 0.0;
    for (MeshFace* f : faces.Table()) {
        EXPECT_GT(Area2(f), 0.0);
        EXPECT_EQ(f->flags & kFaceFlipEdges, 0u);
        after += Area2(f);
    }
    // Flips only redivide the same polygon, so the total must hold up to rounding. The tolerance
    // scales with the area.
    EXPECT_NEAR(after, before, 1e-9 * before);
    CheckLinks(faces);
}

TEST(DelaunayFlipTest, RandomTriangulationsEndWithNoFlippableEdge) {
    // The fixed seed gives the same polygons on each run of one build, so a failure can be
    // repeated.
    std::mt19937 rng(99);
    for (int n : {10, 60, 300}) {
        std::vector<P2> poly = StarPolygon(n, rng);
        VertexPool pool;
        PolygonTriangulator t;
        for (MeshVertex* v : pool.AddAll(poly))
            t.AddVertex(v);
        FaceList faces;
        ASSERT_EQ(t.TriangulatePlanar(&faces.head), 0);
        ASSERT_EQ(DelaunayFlipFaces(faces.head), 0);
        EXPECT_EQ(FlippableEdges(faces), 0) << n;
        double sum = 0.0;
        for (MeshFace* f : faces.Table())
            sum += Area2(f);
        // Comparing with the polygon's own area catches gaps and overlaps that the flippable edge
        // count would not reveal.
        EXPECT_NEAR(sum, PolygonArea2(poly), 1e-9 * PolygonArea2(poly));
        CheckLinks(faces);
    }
}

TEST(DelaunayFlipTest, EdgeOfThreeFacesChangesNothing) {
    VertexPool pool;
    MeshVertex* a = pool.Add(0, -3);
    MeshVertex* b = pool.Add(0, 3);
    MeshVertex* c = pool.Add(-1, 0);
    MeshVertex* d = pool.Add(1, 0);
    MeshVertex* e = pool.Add(2, 0);
    // The first two faces are the pair that flips in the four-point cases, so any flip made before
    // the third face on a-b is noticed would show in the corners below.
    FaceList faces{Face(a, b, c, Face(b, a, d, Face(a, b, e)))};
    for (MeshFace* f : faces.Table())
        f->flags = 0x5;
    EXPECT_EQ(DelaunayFlipFaces(faces.head), kErrEdgeSharedByThree);
    const std::vector<MeshFace*> t = faces.Table();
    EXPECT_TRUE(Same(t[0], a, b, c));
    EXPECT_TRUE(Same(t[1], b, a, d));
    EXPECT_TRUE(Same(t[2], a, b, e));
    for (MeshFace* f : t)
        EXPECT_EQ(f->flags, 0x5u);
}

TEST(PlanePredicatesTest, InCircleAndSegments) {
    // Either orientation of a, b, c; a point on the circle is not inside.
    EXPECT_TRUE(InCircle2D({1, 0}, {0, 1}, {-1, 0}, {0, 0.5}));
    EXPECT_TRUE(InCircle2D({1, 0}, {-1, 0}, {0, 1}, {0, 0.5}));
    // The point (0, -1) lies exactly on the unit circle through the three others, and the test is
    // strict.
    EXPECT_FALSE(InCircle2D({1, 0}, {0, 1}, {-1, 0}, {0, -1}));
    EXPECT_FALSE(InCircle2D({1, 0}, {-1, 0}, {0, 1}, {0, -1}));
    EXPECT_FALSE(InCircle2D({1, 0}, {0, 1}, {-1, 0}, {2, 2}));
    EXPECT_FALSE(InCircle2D({1, 0}, {-1, 0}, {0, 1}, {2, 2}));

    double s = -1.0, t = -1.0;
    EXPECT_TRUE(IntersectSegments2D({0, 0}, {2, 2}, {0, 2}, {2, 0}, &s, &t));
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // Touching ends count as meeting: the shared point (2, 0) is the end of the first segment, s =
    // 1, and the start of the second, t = 0.
    EXPECT_TRUE(IntersectSegments2D({0, 0}, {2, 0}, {2, 0}, {2, 5}, &s, &t));
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_DOUBLE_EQ(t, 0.0);
    // The calls above overwrote both values, so they are reset to show that a failed call leaves
    // them alone.
    s = t = -1.0;
    // Collinear segments report no intersection even though these overlap from x = 1 to 2.
    EXPECT_FALSE(IntersectSegments2D({0, 0}, {2, 0}, {1, 0}, {3, 0}, &s, &t));
    // The lines meet at (2.5, 2.5), where t = 0.5 is in range but s = 2.5 is past the end of the
    // first segment.
    EXPECT_FALSE(IntersectSegments2D({0, 0}, {1, 1}, {3, 0}, {2, 5}, &s, &t));
    EXPECT_EQ(s, -1.0);
    EXPECT_EQ(t, -1.0);
}

} // namespace
} // namespace triangtest
