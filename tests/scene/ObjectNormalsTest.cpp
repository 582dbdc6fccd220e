// Face and vertex normals of whole lists, shared out over threads in runs of the list, against a
// plain walk of each face and each ring; and the runs themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "scene/object/ListRuns.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using ObjectNormalsTest = SceneTest;

template <class T> std::vector<T*> ListOf(T* head) {
    std::vector<T*> t;
    for (T* p = head; p; p = p->next)
        t.push_back(p);
    return t;
}

// Relinks the list in a random order, so list order no longer follows memory order.
template <class T> void Shuffle(T** head, std::mt19937* rng) {
    std::vector<T*> t = ListOf(*head);
    std::shuffle(t.begin(), t.end(), *rng);
    for (size_t i = 0; i < t.size(); ++i)
        t[i]->next = i + 1 < t.size() ? t[i + 1] : nullptr;
    *head = t.empty() ? nullptr : t[0];
}

// A bumpy grid of side x side vertices, two faces a cell, with a few degenerate faces (a corner
// repeated, or three points on a line) and a vertex no face uses.
TestObject* Grid(int side, std::mt19937* rng) {
    auto* o = new TestObject;
    const int cells = side - 1;
    o->AddVertices(side * side + 1);
    o->AddFaces(2 * cells * cells);
    std::vector<MeshVertex*> vs = ListOf(o->vertices);
    std::uniform_real_distribution<float> bump(-0.3f, 0.3f);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            vs[size_t(y * side + x)]->position = {float(x) + bump(*rng), float(y) * 0.7f,
                                                  bump(*rng) * float(x % 5)};
    }
    vs.back()->position = {1e3f, 1e3f, 1e3f};
    size_t i = 0;
    for (MeshFace* f = o->faces; f; f = f->next, ++i) {
        const int cell = int(i / 2), x = cell % cells, y = cell / cells;
        const int a = y * side + x, b = a + 1, c = a + side, d = c + 1;
        const int corners[2][3] = {{a, b, c}, {b, d, c}};
        for (int k = 0; k < 3; ++k)
            f->corner[k].vertex = vs[size_t(corners[i % 2][k])];
        if (i % 97 == 5) f->corner[2].vertex = f->corner[0].vertex;
    }
    // Three points on a line.
    vs[0]->position = {0.0f, 0.0f, 0.0f};
    vs[1]->position = {1.0f, 0.0f, 0.0f};
    vs[size_t(side)]->position = {2.0f, 0.0f, 0.0f};
    return o;
}

// The face normal as defined: (P1 - P0) x (P2 - P0) over its length, 0 when degenerate.
OSIVector3 PlainFaceNormal(const MeshFace* f) {
    const OSIVector3 p0 = f->corner[0].vertex->position, p1 = f->corner[1].vertex->position,
                     p2 = f->corner[2].vertex->position;
    const OSIVector3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const OSIVector3 e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    const OSIVector3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                       e1.x * e2.y - e1.y * e2.x};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0.0f) return {n.x / len, n.y / len, n.z / len};
    return {0.0f, 0.0f, 0.0f};
}

bool SameBits(const OSIVector3& a, const OSIVector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct NormalsCase {
    int side;          // grid side: faces 2 (side - 1)^2
    bool ringsInOrder; // rings built after the shuffle (else before it)
    int threads;       // 0: the machine's
};

TEST_F(ObjectNormalsTest, ShuffledListsGiveEachFaceAndRingItsPlainNormalBitForBit) {
    const NormalsCase cases[] = {
        {6, true, 0},    {6, false, 0},   {388, true, 0},
        {388, false, 0}, {130, false, 1}, {130, true, 3},
    };
    for (const NormalsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " rings in order " << c.ringsInOrder
                                        << " threads " << c.threads);
        OSISetParallelThreadsForTesting(c.threads);
        std::mt19937 rng(uint32_t(c.side * 7 + c.ringsInOrder));
        TestObject* o = Grid(c.side, &rng);
        if (!c.ringsInOrder) o->BuildVertexFaceRings();
        Shuffle(&o->vertices, &rng);
        Shuffle(&o->faces, &rng);
        if (c.ringsInOrder) o->BuildVertexFaceRings();

        const std::vector<MeshFace*> faces = ListOf(o->faces);
        const std::vector<MeshVertex*> vertices = ListOf(o->vertices);
        for (MeshFace* f : faces)
            f->normal = {7.0f, 7.0f, 7.0f};
        for (MeshVertex* v : vertices)
            v->normal = {7.0f, 7.0f, 7.0f};
        o->ComputeFaceNormals();
        o->ComputeVertexNormals();
        OSISetParallelThreadsForTesting(0);

        std::unordered_map<const MeshFace*, OSIVector3> expected;
        int wrongFaces = 0, wrongVertices = 0, degenerate = 0;
        for (MeshFace* f : faces) {
            const OSIVector3 n = PlainFaceNormal(f);
            expected[f] = n;
            degenerate += n.x == 0.0f && n.y == 0.0f && n.z == 0.0f;
            wrongFaces += !SameBits(n, f->normal);
        }
        for (MeshVertex* v : vertices) {
            OSIVector3 s{0.0f, 0.0f, 0.0f};
            for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
                const OSIVector3& n = expected.at(RingFace(h));
                s = {s.x + n.x, s.y + n.y, s.z + n.z};
            }
            const float len2 = s.x * s.x + s.y * s.y + s.z * s.z;
            const float len = std::sqrt(len2);
            const OSIVector3 unit =
                len2 > 0.0f ? OSIVector3{s.x / len, s.y / len, s.z / len} : OSIVector3{0, 0, 0};
            wrongVertices += !SameBits(unit, v->normal);
        }
        EXPECT_GT(degenerate, 0);
        EXPECT_EQ(wrongFaces, 0) << "of " << faces.size();
        EXPECT_EQ(wrongVertices, 0) << "of " << vertices.size();
        Object::DeleteScene();
    }
}

struct Node {
    int visits = 0;
    Node* next = nullptr;
};

TEST(ListRunsTest, EveryRecordIsWorkedOnceInRunsOfNeighboursWhateverTheLengthAndThreads) {
    constexpr int32_t kRun = 5, kAlone = 4 * kRun;
    const int lengths[] = {0, 1, kAlone, kAlone + 1, 7 * kRun, 7 * kRun + 3, 3001};
    for (int threads : {1, 2, 8}) {
        for (int n : lengths) {
            SCOPED_TRACE(testing::Message() << n << " records, " << threads << " threads");
            OSISetParallelThreadsForTesting(threads);
            std::vector<Node> nodes(static_cast<size_t>(n));
            // Linked backwards through memory, so list order is not memory order.
            for (int i = 1; i < n; ++i)
                nodes[size_t(i)].next = &nodes[size_t(i - 1)];
            Node* head = n > 0 ? &nodes[size_t(n - 1)] : nullptr;
            std::atomic<int> calls{0}, unlinked{0};
            ForEachListChunk(head, kRun, kAlone, [&](Node* const* at, size_t count) {
                calls.fetch_add(1);
                for (size_t i = 0; i < count; ++i) {
                    ++at[i]->visits;
                    if (i + 1 < count && at[i]->next != at[i + 1]) unlinked.fetch_add(1);
                }
            });
            OSISetParallelThreadsForTesting(0);
            int wrong = 0;
            for (const Node& node : nodes)
                wrong += node.visits != 1;
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(unlinked.load(), 0);
            // One thread: chunks of kListChunk; short lists at once; long ones a run a call.
            const int chunk = int(kListChunk);
            const int expected = threads < 2   ? (n + chunk - 1) / chunk
                                 : n <= kAlone ? std::min(n, 1)
                                               : (n + kRun - 1) / kRun;
            EXPECT_EQ(calls.load(), expected);
        }
    }
}

} // namespace
} // namespace scenetest
