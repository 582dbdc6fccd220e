// Merging duplicate intersection points and choosing representatives, against the plain pairwise
// rules written out here: random point lists whose sides fall on a few vertices, edges and
// faces of two small grids (so that many pairs merge, swap or keep apart), and clusters of points
// closer and farther than the coincidence distance, must end exactly as the rules leave them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/boolean/BooleanStages.h"
#include "tests/geometry/boolean/BooleanTestSupport.h"

namespace booltest {
namespace {

using BooleanMergeTest = BooleanTest;

// Every later point against every earlier one, as the rule reads.
void MergeByPairs(PointList* points) {
    for (IntersectionPoint* p = points->Head(); p; p = p->Next()) {
        if (p->IsDeleted()) continue;
        for (IntersectionPoint* q = p->Next(); q && !p->IsDeleted(); q = q->Next()) {
            if (!q->IsDeleted()) MergePointPair(p, q);
        }
    }
    points->DropDeleted();
}

void RepresentByPairs(PointList* points) {
    for (IntersectionPoint* p = points->Head(); p; p = p->Next()) {
        if (p->representative != p) continue;
        for (IntersectionPoint* q = p->Next(); q; q = q->Next()) {
            double d2 = 0;
            for (int i = 0; i < 3; ++i)
                d2 += (q->vertex.work[i] - p->vertex.work[i]) *
                      (q->vertex.work[i] - p->vertex.work[i]);
            if (q->representative == q && d2 <= 5e-10) q->representative = p;
        }
    }
}

// A 3 x 3 grid of squares in z = 0, its rings and edge list built.
Mesh* Grid() {
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            points.push_back({float(x), float(y), 0});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int a = 4 * y + x;
            tris.push_back({a, a + 1, a + 5});
            tris.push_back({a, a + 5, a + 4});
        }
    }
    Mesh* m = MakeMesh(points, tris);
    VertexListToDouble(m->vertices);
    m->FreeEdgeList();
    EXPECT_EQ(m->BuildEdgeList(), 0);
    return m;
}

// The elements a side may stand on: a few vertices, edges and faces of one mesh.
struct Elements {
    std::vector<MeshVertex*> vertices;
    std::vector<MeshEdge*> edges;
    std::vector<MeshFace*> faces;
    explicit Elements(Mesh* m, size_t n) {
        for (MeshVertex* v = m->vertices; v && vertices.size() < n; v = v->next)
            vertices.push_back(v);
        for (MeshEdge* e = m->edges; e && edges.size() < n; e = e->next)
            edges.push_back(e);
        for (MeshFace* f = m->faces; f && faces.size() < n; f = f->next)
            faces.push_back(f);
    }
    SurfaceLocation Pick(std::mt19937* rng) const {
        SurfaceLocation s;
        std::uniform_int_distribution<int> kind(0, 2);
        auto any = [rng](const auto& v) {
            return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(*rng)];
        };
        const double a = std::uniform_real_distribution<double>(0, 0.5)(*rng);
        switch (kind(*rng)) {
        case 0:
            s.SetAtVertex(any(vertices));
            break;
        case 1:
            s.kind = SurfaceLocation::kEdge;
            s.element = any(edges);
            s.s = a;
            break;
        default:
            s.SetInFace(any(faces), a, a / 2);
            break;
        }
        return s;
    }
};

// The same random list twice (the list newest first, as the stage builds it).
void Fill(PointList* one, PointList* two, const Elements& a, const Elements& b, int n,
          unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_real_distribution<double> jitter(-2e-5, 2e-5);
    std::uniform_int_distribution<int> centre(0, 5);
    for (int i = 0; i < n; ++i) {
        SurfaceLocation s0 = a.Pick(&rng), s1 = b.Pick(&rng);
        if (coin(rng)) std::swap(s0, s1);
        const double c = centre(rng);
        const double at[3] = {c + jitter(rng), c + jitter(rng), jitter(rng)};
        for (PointList* list : {one, two}) {
            IntersectionPoint* p = list->Prepend();
            p->side[0] = s0;
            p->side[1] = s1;
            for (int k = 0; k < 3; ++k)
                p->vertex.work[k] = at[k];
        }
    }
}

::testing::AssertionResult SameSides(const SurfaceLocation& x, const SurfaceLocation& y) {
    if (x.kind == y.kind && x.element == y.element && x.s == y.s && x.t == y.t)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kinds " << x.kind << " / " << y.kind;
}

std::vector<IntersectionPoint*> Table(const PointList& list) {
    std::vector<IntersectionPoint*> out;
    for (IntersectionPoint* p = list.Head(); p; p = p->Next())
        out.push_back(p);
    return out;
}

TEST_F(BooleanMergeTest, MergesAndSwapsAsThePairwiseRule) {
    Mesh* first = Grid();
    Mesh* second = Grid();
    const struct {
        size_t elements;
        int points;
    } cases[] = {{1, 40}, {2, 200}, {4, 400}, {8, 600}, {18, 300}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        for (int run = 0; run < 4; ++run, ++seed) {
            const Elements a(first, c.elements), b(second, c.elements);
            PointList mine, plain;
            Fill(&mine, &plain, a, b, c.points, seed);
            MergeDuplicatePoints(&mine);
            MergeByPairs(&plain);
            const std::vector<IntersectionPoint*> x = Table(mine), y = Table(plain);
            ASSERT_EQ(x.size(), y.size()) << "seed " << seed;
            ASSERT_LT(x.size(), size_t(c.points)) << "nothing merged, seed " << seed;
            for (size_t i = 0; i < x.size(); ++i) {
                for (int k = 0; k < 2; ++k)
                    ASSERT_TRUE(SameSides(x[i]->side[k], y[i]->side[k]))
                        << "seed " << seed << " point " << i << " side " << k;
            }
        }
    }
}

TEST_F(BooleanMergeTest, RepresentativesAsThePairwiseRule) {
    Mesh* first = Grid();
    Mesh* second = Grid();
    const Elements a(first, 18), b(second, 18);
    for (unsigned seed = 100; seed < 120; ++seed) {
        PointList mine, plain;
        Fill(&mine, &plain, a, b, 300, seed);
        if (seed % 5 == 0) {
            // Far out of the grid's range, and not finite: the pairwise way is taken.
            mine.Head()->vertex.work[0] = plain.Head()->vertex.work[0] =
                seed % 2 ? 1e300 : std::nan("");
        }
        AssignRepresentatives(&mine);
        RepresentByPairs(&plain);
        const std::vector<IntersectionPoint*> x = Table(mine), y = Table(plain);
        ASSERT_EQ(x.size(), y.size());
        int shared = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            size_t rx = 0, ry = 0;
            while (x[rx] != x[i]->representative)
                ++rx;
            while (y[ry] != y[i]->representative)
                ++ry;
            ASSERT_EQ(rx, ry) << "seed " << seed << " point " << i;
            shared += rx != i;
        }
        EXPECT_GT(shared, 0);
        EXPECT_LT(shared, int(x.size()) - 6);
    }
}

} // namespace
} // namespace booltest
