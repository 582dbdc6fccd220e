// The Boolean engine on inputs large enough for its stages to share work over threads: long edge
// lists make the points an edge-by-edge walk makes, in its order, large pieces whose votes
// disagree go to the majority, and the result is the same mesh on one thread as on many, the
// inputs keeping their rings.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/BoxTreeWalk.h"
#include "platform/types/OSIParallel.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tests/geometry/boolean/BooleanTestSupport.h"

namespace booltest {
namespace {

// What the stages decide of a result: its vertices' values in list order, and its faces'
// corners (as vertex numbers) and flags.
struct ResultPrint {
    std::vector<float> values;
    std::vector<uint32_t> links;
    bool operator==(const ResultPrint&) const = default;
};

ResultPrint PrintOf(Mesh* r) {
    ResultPrint out;
    VertexListNumber(r->vertices);
    for (const MeshVertex* v = r->vertices; v; v = v->next) {
        out.values.insert(out.values.end(), {v->position.x, v->position.y, v->position.z,
                                             v->normal.x, v->normal.y, v->normal.z, v->u, v->v});
        out.links.insert(out.links.end(), {v->colour, v->shade});
    }
    for (const MeshFace* f = r->faces; f; f = f->next) {
        for (const MeshCorner& c : f->corner)
            out.links.push_back(uint32_t(c.vertex->index));
        out.links.push_back(f->flags);
    }
    return out;
}

std::vector<uintptr_t> RingWords(Mesh* m) {
    std::vector<uintptr_t> out;
    for (const MeshVertex* v = m->vertices; v; v = v->next)
        out.push_back(v->firstFace);
    for (const MeshFace* f = m->faces; f; f = f->next)
        out.insert(out.end(), {f->ring[0], f->ring[1], f->ring[2]});
    return out;
}

class BooleanThreadsTest : public BooleanTest {
protected:
    void TearDown() override {
        OSISetParallelThreadsForTesting(0);
        BooleanTest::TearDown();
    }
};

// Two spheres of 16384 faces each, the second turned and moved through the first.
Mesh* BigSphere() {
    return LatheSphere(1.0f, 128, 66);
}
Mesh* BigSphereMoved() {
    return Place(LatheSphere(0.9f, 128, 66), 0.3f, {1, 2, 3}, {0.5f, 0.3f, 0.2f});
}

// A point's position and where it lies on both meshes.
std::vector<double> PointPrint(const PointList& points) {
    std::vector<double> out;
    for (IntersectionPoint* p = points.Head(); p; p = p->Next()) {
        out.insert(out.end(), {p->vertex.work[0], p->vertex.work[1], p->vertex.work[2]});
        for (const SurfaceLocation& side : p->side)
            out.insert(out.end(),
                       {double(side.kind), double(reinterpret_cast<uintptr_t>(side.element)),
                        side.s, side.t});
    }
    return out;
}

TEST_F(BooleanThreadsTest, LongEdgeListsMakeThePointsOfAnEdgeByEdgeWalk) {
    Mesh* a = BigSphere();
    Mesh* b = BigSphereMoved();
    for (Mesh* m : {a, b}) {
        VertexListToDouble(m->vertices);
        m->FreeEdgeList();
        ASSERT_EQ(m->BuildEdgeList(), 0);
        ASSERT_EQ(m->BuildFaceTree(1), 0);
    }
    PointList made, walked;
    ASSERT_EQ(IntersectEdgesWithFaces(&made, a, b->edges), 0);
    for (MeshEdge* e = b->edges; e; e = e->next) {
        OSIDoubleBox3 box;
        box.Set({e->a->work[0], e->a->work[1], e->a->work[2]},
                {e->a->work[0], e->a->work[1], e->a->work[2]});
        box.Extend({e->b->work[0], e->b->work[1], e->b->work[2]});
        BoxTreeWalkFaces(
            a->FaceTree(), [&](const BoxTree& node) { return node.doubleBox.Overlaps(box); },
            [&](MeshFace* f) { ASSERT_EQ(IntersectEdgeWithFace(&walked, e, f), 0); });
    }
    EXPECT_GT(walked.Count(), 100);
    EXPECT_TRUE(PointPrint(made) == PointPrint(walked));
}

TEST_F(BooleanThreadsTest, LargePiecesWithMixedVotesGoToTheMajority) {
    Mesh* cube = Cube(1.0f);
    VertexListToDouble(cube->vertices);
    cube->FreeEdgeList();
    ASSERT_EQ(cube->BuildEdgeList(), 0);
    ASSERT_EQ(cube->BuildFaceTree(1), 0);
    // 3000 small triangles facing +z, every third one out of the cube above it, the rest inside;
    // or the other way round. Every face votes, so more than half of them are counted.
    struct Case {
        bool mostlyInside;
        int32_t expected;
    } cases[] = {{true, kPieceInside}, {false, kPieceOutside}};
    for (const Case& c : cases) {
        std::vector<OSIVector3> points;
        std::vector<Tri> tris;
        for (int i = 0; i < 3000; ++i) {
            const bool inside = (i % 3 != 0) == c.mostlyInside;
            const float x = -0.7f + 1.4f * float((i * 37) % 101) / 101.0f;
            const float y = -0.7f + 1.4f * float((i * 53) % 103) / 103.0f;
            const float z = inside ? 0.25f : 3.0f;
            const int at = int(points.size());
            points.insert(points.end(), {{x, y, z}, {x + 0.01f, y, z}, {x, y + 0.01f, z}});
            tris.push_back({at, at + 1, at + 2});
        }
        Mesh* piece = MakeMesh(points, tris);
        VertexListToDouble(piece->vertices);
        EXPECT_EQ(ClassifyPiece(piece, cube), c.expected) << c.mostlyInside;
        delete piece;
    }
    delete cube;
}

TEST_F(BooleanThreadsTest, LargeInputsGiveTheSameResultOnOneThreadAsOnMany) {
    // Long edge lists and large pieces.
    ResultPrint prints[2];
    for (int threads : {1, 0}) {
        OSISetParallelThreadsForTesting(threads);
        Mesh* a = BigSphere();
        Mesh* b = BigSphereMoved();
        const std::vector<uintptr_t> ringsA = RingWords(a), ringsB = RingWords(b);
        Mesh* r = BooleanMeshes(a, b, kBooleanSubtract);
        ASSERT_NE(r, nullptr) << threads;
        prints[threads == 0] = PrintOf(r);
        EXPECT_TRUE(RingWords(a) == ringsA) << threads;
        EXPECT_TRUE(RingWords(b) == ringsB) << threads;
        delete r;
        delete a;
        delete b;
    }
    EXPECT_GT(prints[0].links.size(), size_t(4 * 16384));
    EXPECT_TRUE(prints[0].values == prints[1].values);
    EXPECT_TRUE(prints[0].links == prints[1].links);
}

TEST_F(BooleanThreadsTest, FailingAllocationsOnLargeInputsLeaveTheInputsAsTheyWere) {
    // Inputs large enough to be read on two threads, with edge lists built beside the face
    // trees, and split from tables; allocations failing at points spread over the whole
    // pipeline. The loops run on the calling thread, where a failure reaches the engine.
    OSISetParallelThreadsForTesting(1);
    auto first = [] { return LatheSphere(1.0f, 96, 50); };
    auto second = [] {
        return Place(LatheSphere(0.9f, 96, 50), 0.3f, {1, 2, 3}, {0.5f, 0.3f, 0.2f});
    };
    long total = 0;
    {
        Mesh* a = first();
        Mesh* b = second();
        ASSERT_GT(a->CountFaces(false) + b->CountFaces(false), 16384);
        allocfail::FailAt(-1);
        Mesh* r = BooleanMeshes(a, b, kBooleanSubtract);
        allocfail::Disarm();
        total = allocfail::Counted();
        ASSERT_NE(r, nullptr);
        delete r;
        delete a;
        delete b;
    }
    ASSERT_GT(total, 100);
    constexpr long kPoints = 24;
    int failures = 0;
    for (long k = 0; k < kPoints; ++k) {
        const long n = total * k / kPoints;
        Mesh* a = first();
        Mesh* b = second();
        const InputSnapshot beforeA(a), beforeB(b);
        const int roots = CountRoots();
        shell.errors.clear();
        allocfail::FailAt(n);
        Mesh* r = BooleanMeshes(a, b, kBooleanSubtract);
        allocfail::Disarm();
        if (!r) {
            ++failures;
            EXPECT_TRUE(allocfail::Fired()) << n;
            EXPECT_EQ(shell.errors, std::vector<OSIErr>{kOSIErrMemory}) << n;
            EXPECT_TRUE(InputSnapshot(a) == beforeA) << "allocation " << n;
            EXPECT_TRUE(InputSnapshot(b) == beforeB) << "allocation " << n;
            EXPECT_EQ(CountRoots(), roots) << n;
        }
        delete r;
        delete a;
        delete b;
    }
    EXPECT_GT(failures, kPoints / 2);
}

} // namespace
} // namespace booltest
