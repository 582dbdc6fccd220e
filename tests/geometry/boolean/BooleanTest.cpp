// The Boolean engine end to end: cube and sphere pairs under the three operations against CGAL's
// corefinement, disjoint and nested inputs, the result's keyframe and placement, and failures
// (an allocation failing anywhere in the pipeline) that must leave the inputs as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/fixtures/AllocationFailure.h"
#include "tests/geometry/boolean/BooleanTestSupport.h"

namespace booltest {
namespace {

// The inputs are stored as factories rather than meshes because a successful operation leaves its
// inputs altered, so every pairing with an operation needs a freshly built pair.
struct Pair {
    const char* name;
    Mesh* (*first)();
    Mesh* (*second)();
};

// With angle 0, Place skips the rotation, so the axis is unused and the cube stays at [-1, 1] on
// each axis.
Mesh* CubeA() {
    return Place(Cube(1.0f), 0.0f, {0, 0, 1}, {0, 0, 0});
}
Mesh* CubeB() {
    return Place(Cube(0.8f), 0.6f, {1, 2, 3}, {0.7f, 0.45f, 0.3f});
}
Mesh* SphereA() {
    return LatheSphere(1.0f, 16, 9);
}
Mesh* SphereB() {
    return Place(LatheSphere(0.8f, 12, 9), 0.4f, {3, 1, 2}, {0.65f, 0.2f, 0.15f});
}
Mesh* SphereC() {
    return Place(LatheSphere(1.1f, 14, 9), 0.3f, {1, 1, 0}, {0.9f, 0.55f, 0.35f});
}

const Pair kPairs[] = {{"cube/cube", CubeA, CubeB},
                       {"sphere/sphere", SphereA, SphereB},
                       {"cube/sphere", CubeA, SphereC}};
const int32_t kOperations[] = {kBooleanUnion, kBooleanSubtract, kBooleanIntersection};

TEST_F(BooleanTest, ResultsAreClosedAndMatchCorefinement) {
    for (const Pair& pair : kPairs) {
        for (int32_t op : kOperations) {
            Mesh* a = pair.first();
            Mesh* b = pair.second();
            // Taken before the operation, which moves the inputs to world space and builds lists
            // on them.
            const double reference = CgalBooleanVolume(IndexedOf(a), IndexedOf(b), op);
            ASSERT_FALSE(std::isnan(reference)) << pair.name;
            Mesh* r = BooleanMeshes(a, b, op);
            ASSERT_NE(r, nullptr) << pair.name << " " << char(op);
            const double volume = SignedVolume(r);
            std::printf("%-14s %c  volume %.6f  CGAL %.6f  faces %d\n", pair.name, char(op), volume,
                        reference, r->CountFaces(false));
            // The tolerance is relative, 0.1% of the reference volume: a volume of 8 may be off by
            // 0.008.
            EXPECT_NEAR(volume, reference, 1e-3 * std::fabs(reference))
                << pair.name << " " << char(op);
            // A small crack or a doubled face could pass the volume check, so the directed edges
            // are matched as well.
            EXPECT_TRUE(ClosedApartFromSeams(r)) << pair.name << " " << char(op);
            delete r;
            delete a;
            delete b;
        }
    }
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(BooleanTest, ResultHasOneKeyAtTheCentreOfItsBox) {
    Mesh* a = CubeA();
    Mesh* b = CubeB();
    Mesh* r = BooleanMeshes(a, b, kBooleanUnion);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->CountKeyFrames(), 1);
    EXPECT_EQ(r->KeyFrames()->time, 0.0f);
    // Without a matrix the box is in the mesh's own space. Min plus max is twice the centre, so a
    // sum of zero means centred.
    const OSIBox3 box = MeshGetBounds(r, nullptr);
    EXPECT_NEAR(box.min.x + box.max.x, 0.0f, 1e-5);
    EXPECT_NEAR(box.min.y + box.max.y, 0.0f, 1e-5);
    // The local matrix is the translation back to where the union stands.
    const OSIBox3 world = MeshGetBounds(r, &r->localMatrix);
    EXPECT_NEAR(world.min.x, -1.0f, 1e-5);
    EXPECT_EQ(r->localMatrix[0], 1.0f);
    EXPECT_EQ(r->localMatrix[1], 0.0f);
    // On success the inputs stay in world space with their edge lists and face trees.
    EXPECT_NE(a->edges, nullptr);
    EXPECT_NE(b->FaceTree(), nullptr);
}

// facesFrom is a bit mask, 1 for the first input and 2 for the second. In the nested cases the
// first input lies inside the second, so the union is the second alone, the intersection is the
// first alone, and first minus second is empty.
TEST_F(BooleanTest, DisjointAndNestedInputs) {
    const double cube = 8.0;
    struct Case {
        bool nested;
        int32_t op;
        int facesFrom; // 0 none, 1 the first's, 2 the second's, 3 both
    } cases[] = {{false, kBooleanUnion, 3},       {false, kBooleanIntersection, 0},
                 {false, kBooleanSubtract, 1},    {true, kBooleanUnion, 2},
                 {true, kBooleanIntersection, 1}, {true, kBooleanSubtract, 0}};
    for (const Case& c : cases) {
        // Disjoint: a cube and a sphere far away. Nested: a small cube inside the sphere.
        Mesh* a = c.nested ? Place(Cube(0.3f), 0.2f, {1, 1, 1}, {0.1f, 0.05f, 0}) : Cube(1.0f);
        Mesh* b = Place(LatheSphere(1.5f, 16, 9), 0.0f, {0, 0, 1}, {c.nested ? 0.0f : 5.0f, 0, 0});
        const int fa = a->CountFaces(false), fb = b->CountFaces(false);
        const double va = SignedVolume(a), vb = SignedVolume(b);
        Mesh* r = BooleanMeshes(a, b, c.op);
        // An empty result is still a mesh, with no faces; null is kept for failure.
        ASSERT_NE(r, nullptr);
        const int expected = (c.facesFrom & 1 ? fa : 0) + (c.facesFrom & 2 ? fb : 0);
        EXPECT_EQ(r->CountFaces(false), expected) << c.nested << " " << char(c.op);
        const double volume = (c.facesFrom & 1 ? va : 0) + (c.facesFrom & 2 ? vb : 0);
        // The tolerance is absolute because the expected volume can be 0, where a relative one
        // would allow no rounding at all.
        EXPECT_NEAR(SignedVolume(r), volume, 1e-5) << c.nested << " " << char(c.op);
        delete r;
        delete a;
        delete b;
    }
    (void)cube;
}

TEST_F(BooleanTest, DegenerateInputFacesAreDropped) {
    Mesh* a = CubeA();
    // A face with a repeated corner added to the first input.
    MeshFace* extra = a->AddFaces(1);
    // Corners 0 and 1 name the same vertex, so the face has no area and one of its edges runs from
    // a vertex to itself.
    extra->corner[0].vertex = a->vertices;
    extra->corner[1].vertex = a->vertices;
    extra->corner[2].vertex = a->vertices->next;
    a->Update();
    Mesh* b = CubeB();
    Mesh* r = BooleanMeshes(a, b, kBooleanUnion);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(ClosedApartFromSeams(r));
}

TEST_F(BooleanTest, FailingAllocationsLeaveTheInputsAsTheyWere) {
    for (int32_t op : {kBooleanSubtract, kBooleanUnion}) {
        int failures = 0;
        // Each round builds new inputs and fails a later allocation, until a round finishes
        // without reaching the chosen one.
        for (long n = 0;; ++n) {
            Mesh* a = CubeA();
            Mesh* b = CubeB();
            // The snapshots allocate too, so they are taken before the failure is armed.
            const InputSnapshot beforeA(a), beforeB(b);
            const int roots = CountRoots();
            shell.errors.clear();
            allocfail::FailAt(n);
            Mesh* r = BooleanMeshes(a, b, op);
            // Disarmed at once, so that the checks below can allocate normally.
            allocfail::Disarm();
            const bool fired = allocfail::Fired();
            // A result may come back even though the failure fired; only a null result requires
            // untouched inputs, a single memory error and no object left among the roots.
            if (!r) {
                ++failures;
                EXPECT_TRUE(fired) << n;
                EXPECT_EQ(shell.errors, std::vector<OSIErr>{kOSIErrMemory}) << n;
                EXPECT_TRUE(InputSnapshot(a) == beforeA) << "allocation " << n;
                EXPECT_TRUE(InputSnapshot(b) == beforeB) << "allocation " << n;
                EXPECT_EQ(CountRoots(), roots) << n;
            }
            delete r;
            delete a;
            delete b;
            if (!fired) break;
            ASSERT_LT(n, 100000);
        }
        std::printf("operation %c: %d of the pipeline's allocations made it fail\n", char(op),
                    failures);
        // If the armed failure never reached the engine, the loop would end in its first round
        // with a count of 0, and this would catch it.
        EXPECT_GT(failures, 50);
    }
}

TEST_F(BooleanTest, RefusesMissingOrRepeatedInputs) {
    Mesh* a = CubeA();
    EXPECT_EQ(BooleanMeshes(a, a, kBooleanUnion), nullptr);
    EXPECT_EQ(BooleanMeshes(nullptr, a, kBooleanUnion), nullptr);
    // A successful run leaves an edge list on its inputs, so a null list shows that the refusal
    // came before any lasting preparation.
    EXPECT_EQ(a->edges, nullptr);
}

} // namespace
} // namespace booltest
