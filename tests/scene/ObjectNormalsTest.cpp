// Face and vertex normals of whole lists, shared out over threads in runs of the list, against a
// plain walk of each face and each ring; and the runs themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <random>
#include <unordered_map>
#include <vector>

#include "scene/object/ListRuns.h"
#include "scene/object/RecordPool.h"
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

// Relinks the list in memory order (a list made from fresh slabs is in this order already).
template <class T> void SortByAddress(T** head) {
    std::vector<T*> t = ListOf(*head);
    std::sort(t.begin(), t.end(), std::less<T*>());
    for (size_t i = 0; i < t.size(); ++i)
        t[i]->next = i + 1 < t.size() ? t[i + 1] : nullptr;
    *head = t.empty() ? nullptr : t[0];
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
// repeated, three points on a line, a corner without its vertex) and a vertex no face uses. Its
// faces are made in `pieces` blocks with faces of another object made between them, so the list
// leaves slab order inside slabs.
TestObject* Grid(int side, std::mt19937* rng, int pieces = 1) {
    auto* o = new TestObject;
    const int cells = side - 1;
    o->AddVertices(side * side + 1);
    const int faces = 2 * cells * cells;
    TestObject* other = pieces > 1 ? new TestObject : nullptr;
    for (int k = 0; k < pieces; ++k) {
        o->AddFaces(faces / pieces + (k < faces % pieces));
        if (other) other->AddFaces(5 + k);
    }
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
        if (i % 89 == 7) f->corner[1].vertex = nullptr;
    }
    // Three points on a line.
    vs[0]->position = {0.0f, 0.0f, 0.0f};
    vs[1]->position = {1.0f, 0.0f, 0.0f};
    vs[size_t(side)]->position = {2.0f, 0.0f, 0.0f};
    return o;
}

// The face normal as defined: (P1 - P0) x (P2 - P0) over its length, 0 when degenerate or a
// corner has no vertex.
OSIVector3 PlainFaceNormal(const MeshFace* f) {
    for (const MeshCorner& c : f->corner) {
        if (!c.vertex) return {0.0f, 0.0f, 0.0f};
    }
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

using FaceNormals = std::unordered_map<const MeshFace*, OSIVector3>;

// The vertex normal as defined: the unit sum of its ring's face normals, added in ring order.
OSIVector3 PlainVertexNormal(const MeshVertex* v, const FaceNormals& faceNormals) {
    OSIVector3 s{0.0f, 0.0f, 0.0f};
    for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
        const OSIVector3& n = faceNormals.at(RingFace(h));
        s = {s.x + n.x, s.y + n.y, s.z + n.z};
    }
    const float len2 = s.x * s.x + s.y * s.y + s.z * s.z;
    const float len = std::sqrt(len2);
    return len2 > 0.0f ? OSIVector3{s.x / len, s.y / len, s.z / len} : OSIVector3{0, 0, 0};
}

bool SameBits(const OSIVector3& a, const OSIVector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// How the lists run through memory.
enum class ListOrder {
    kShuffled,
    kInMemoryOrder,
    kInTurns, // in memory order, the faces made in blocks between another object's
};

struct NormalsCase {
    int side;          // grid side: faces 2 (side - 1)^2
    bool ringsInOrder; // rings built after the shuffle (else before it)
    int threads;       // 0: the machine's
    ListOrder order;
};

TEST_F(ObjectNormalsTest, ShuffledListsGiveEachFaceAndRingItsPlainNormalBitForBit) {
    using enum ListOrder;
    const NormalsCase cases[] = {
        {6, true, 0, kShuffled},        {6, false, 0, kShuffled},
        {388, true, 0, kShuffled},      {388, false, 0, kShuffled},
        {130, false, 1, kShuffled},     {130, true, 3, kShuffled},
        {388, true, 0, kInMemoryOrder}, {130, true, 3, kInMemoryOrder},
        {6, true, 2, kInMemoryOrder},   {388, true, 0, kInTurns},
        {300, false, 2, kInTurns},      {60, true, 0, kInMemoryOrder},
        {60, false, 2, kInTurns},
    };
    for (const NormalsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " rings in order " << c.ringsInOrder
                                        << " threads " << c.threads << " order " << int(c.order));
        OSISetParallelThreadsForTesting(c.threads);
        std::mt19937 rng(uint32_t(c.side * 7 + c.ringsInOrder));
        TestObject* o = Grid(c.side, &rng, c.order == kInTurns ? 9 : 1);
        if (!c.ringsInOrder) o->BuildVertexFaceRings();
        if (c.order == kShuffled) {
            Shuffle(&o->vertices, &rng);
            Shuffle(&o->faces, &rng);
        } else {
            SortByAddress(&o->vertices);
            SortByAddress(&o->faces);
        }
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

        FaceNormals expected;
        int wrongFaces = 0, wrongVertices = 0, degenerate = 0;
        for (MeshFace* f : faces) {
            const OSIVector3 n = PlainFaceNormal(f);
            expected[f] = n;
            degenerate += n.x == 0.0f && n.y == 0.0f && n.z == 0.0f;
            wrongFaces += !SameBits(n, f->normal);
        }
        for (MeshVertex* v : vertices)
            wrongVertices += !SameBits(PlainVertexNormal(v, expected), v->normal);
        EXPECT_GT(degenerate, 0);
        EXPECT_EQ(wrongFaces, 0) << "of " << faces.size();
        EXPECT_EQ(wrongVertices, 0) << "of " << vertices.size();
        Object::DeleteScene();
    }
}

// Fans of faces round one vertex each, with rings of every length the vertex normals treat
// differently (none, a few faces, about as many as are walked side by side, far more), a fan of
// faces that all collapse to a point, and the vertices mixed in one list, so rings of very
// different lengths are summed side by side.
TEST_F(ObjectNormalsTest, RingsOfEveryLengthAreSummedInRingOrderBitForBit) {
    const int fans[] = {0, 1, 2, 3, 7, 23, 24, 25, 26, 49, 120, 6, 0, 5, 4, 11};
    const int collapsed = 6; // the fan whose faces are all points
    for (bool shuffled : {false, true}) {
        SCOPED_TRACE(testing::Message() << "shuffled " << shuffled);
        std::mt19937 rng(11 + shuffled);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        int vertexCount = 0, faceCount = 0;
        for (int n : fans) {
            vertexCount += n + 2;
            faceCount += n;
        }
        auto* o = new TestObject;
        o->AddVertices(vertexCount);
        o->AddFaces(faceCount);
        std::vector<MeshVertex*> vs = ListOf(o->vertices);
        std::vector<MeshFace*> fs = ListOf(o->faces);
        size_t v = 0, f = 0;
        for (size_t k = 0; k < std::size(fans); ++k) {
            const int n = fans[k];
            MeshVertex* centre = vs[v++];
            centre->position = {u(rng), u(rng), u(rng)};
            for (int j = 0; j <= n; ++j) {
                const float a = 6.0f * float(j) / float(n + 1);
                vs[v + size_t(j)]->position =
                    k == collapsed ? centre->position
                                   : OSIVector3{centre->position.x + std::cos(a),
                                                centre->position.y + std::sin(a), u(rng)};
            }
            for (int j = 0; j < n; ++j) {
                fs[f]->corner[0].vertex = centre;
                fs[f]->corner[1].vertex = vs[v + size_t(j)];
                fs[f++]->corner[2].vertex = vs[v + size_t(j) + 1];
            }
            v += size_t(n) + 1;
        }
        if (shuffled) {
            Shuffle(&o->vertices, &rng);
            Shuffle(&o->faces, &rng);
        }
        o->BuildVertexFaceRings();
        for (MeshVertex* p : vs)
            p->normal = {7.0f, 7.0f, 7.0f};
        o->ComputeFaceNormals();
        o->ComputeVertexNormals();

        FaceNormals expected;
        for (MeshFace* p : fs)
            expected[p] = PlainFaceNormal(p);
        int wrong = 0, zero = 0;
        for (MeshVertex* p : vs) {
            const OSIVector3 n = PlainVertexNormal(p, expected);
            wrong += !SameBits(n, p->normal);
            zero += n.x == 0.0f && n.y == 0.0f && n.z == 0.0f;
        }
        EXPECT_EQ(wrong, 0) << "of " << vs.size();
        // The two empty fans' two vertices each and the collapsed fan's vertices.
        EXPECT_EQ(zero, 2 * 2 + fans[collapsed] + 2);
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

// Records of a pool of its own (pooled even in sanitizer builds), in lists laid out through the
// slabs in the ways edits leave them.
struct SlabNode {
    int list = 0;
    SlabNode* next = nullptr;
};

class SlabLists {
public:
    explicit SlabLists(size_t perSlab) : pool_(sizeof(SlabNode), perSlab, true) {}
    ~SlabLists() {
        for (SlabNode* head : heads_)
            Free(head);
    }
    // n new records in the order the pool hands them out, linked after *tail (or as a new list).
    SlabNode* Make(int list, size_t n, SlabNode* tail = nullptr) {
        std::vector<void*> at(n);
        EXPECT_TRUE(pool_.AllocateMany(at.data(), n));
        SlabNode* first = nullptr;
        for (void* p : at) {
            auto* r = ::new (p) SlabNode;
            r->list = list;
            if (tail)
                tail->next = r;
            else
                first = r;
            tail = r;
        }
        return first ? first : tail;
    }
    SlabNode* Keep(SlabNode* head) {
        heads_.push_back(head);
        return head;
    }
    void Free(SlabNode* head) {
        std::vector<void*> at;
        for (SlabNode* p = head; p; p = p->next)
            at.push_back(p);
        pool_.FreeMany(at.data(), at.size());
        heads_.erase(std::remove(heads_.begin(), heads_.end(), head), heads_.end());
    }
    RecordPool& Pool() { return pool_; }

private:
    RecordPool pool_;
    std::vector<SlabNode*> heads_;
};

SlabNode* Last(SlabNode* p) {
    while (p->next)
        p = p->next;
    return p;
}

// What the along walker of ForEachListChunk is given of a list on several threads.
enum class Walker {
    kSome, // what the slab passes leave, or nothing
    kAll,  // the whole list: the slabs guess it to be short
    kNone, // nothing: a list not in slab order may be long, so it is walked first
};

// Every record of the list from head goes to body once, nothing else does, each call's records
// follow each other in the list. With `along`, an along walker takes part: called once at most,
// given `alone` records (no limit on one thread, where it walks the whole list), and given what
// `walker` says on several threads.
void ExpectEachOnce(RecordPool& pool, SlabNode* head, int32_t run, int32_t alone, bool along,
                    Walker walker) {
    std::mutex m;
    std::vector<SlabNode*> seen;
    int unlinked = 0, alongCalls = 0;
    size_t alongMost = 0, alongDid = 0;
    auto body = [&](SlabNode* const* at, size_t n) {
        std::lock_guard<std::mutex> lock(m);
        for (size_t i = 0; i < n; ++i) {
            seen.push_back(at[i]);
            unlinked += i + 1 < n && at[i]->next != at[i + 1];
        }
    };
    if (along) {
        ForEachListChunk(pool, head, run, alone, body, [&](SlabNode* p, size_t most) {
            std::lock_guard<std::mutex> lock(m);
            ++alongCalls;
            alongMost = most;
            for (; p && alongDid < most; p = p->next, ++alongDid)
                seen.push_back(p);
            return p;
        });
    } else {
        ForEachListChunk(pool, head, run, alone, body);
    }
    std::vector<SlabNode*> list;
    for (SlabNode* p = head; p; p = p->next)
        list.push_back(p);
    std::sort(seen.begin(), seen.end());
    std::sort(list.begin(), list.end());
    EXPECT_EQ(seen.size(), list.size());
    EXPECT_TRUE(seen == list) << "a record missed, worked twice or not of the list";
    EXPECT_EQ(unlinked, 0);
    if (along) {
        EXPECT_LE(alongCalls, 1);
        if (alongCalls == 1) {
            EXPECT_EQ(alongMost, OSIParallelThreads() >= 2 ? size_t(alone) : SIZE_MAX);
        }
        if (OSIParallelThreads() < 2 || walker == Walker::kAll) {
            EXPECT_EQ(alongDid, list.size());
        }
        if (OSIParallelThreads() >= 2 && walker == Walker::kNone) {
            EXPECT_EQ(alongCalls, 0);
        }
    }
}

TEST(ListRunsTest, ListsOfPooledRecordsAreWorkedOnceWhereverTheyLieInTheSlabs) {
    constexpr int32_t kRun = 5, kAlone = 12;
    constexpr size_t kPerSlab = 16;
    struct Layout {
        const char* name;
        // Makes the lists in `lists`; returns the head of the one to work through.
        SlabNode* (*make)(SlabLists& lists, std::mt19937& rng);
        Walker walker = Walker::kSome;
    };
    const Layout layouts[] = {
        {"in slab order over whole slabs",
         [](SlabLists& l, std::mt19937&) { return l.Keep(l.Make(1, 40 * kPerSlab)); }},
        {"in slab order, ending inside a slab whose rest is another list in slab order",
         [](SlabLists& l, std::mt19937&) {
             SlabNode* a = l.Keep(l.Make(1, 7 * kPerSlab + 9));
             l.Keep(l.Make(2, 3 * kPerSlab));
             return a;
         }},
        {"in slab order, ending where records of a freed list still link to their neighbours",
         [](SlabLists& l, std::mt19937&) {
             SlabNode* a = l.Keep(l.Make(1, 5 * kPerSlab + 3));
             SlabNode* b = l.Keep(l.Make(2, 4 * kPerSlab));
             l.Free(b);
             return a;
         }},
        {"runs of two lists made in turns, a few runs ending inside slabs",
         [](SlabLists& l, std::mt19937&) {
             SlabNode* a = l.Make(1, 3 * kPerSlab + 4);
             SlabNode* b = l.Keep(l.Make(2, 2 * kPerSlab + 5));
             l.Make(1, 4 * kPerSlab + 1, Last(a));
             l.Make(2, 7, Last(b));
             l.Make(1, 6 * kPerSlab, Last(a));
             return l.Keep(a);
         }},
        {"runs of two lists made in turns, many runs ending inside slabs",
         [](SlabLists& l, std::mt19937&) {
             SlabNode* a = l.Make(1, 6);
             SlabNode* b = l.Keep(l.Make(2, 3));
             for (int i = 0; i < 60; ++i) {
                 l.Make(1, 6 + size_t(i % 4), Last(a));
                 l.Make(2, 3, Last(b));
             }
             return l.Keep(a);
         }},
        {"made again from freed records of lists made in turns",
         [](SlabLists& l, std::mt19937&) {
             SlabNode* a = l.Make(1, 2 * kPerSlab + 3);
             SlabNode* b = l.Keep(l.Make(2, kPerSlab + 5));
             l.Make(1, 3 * kPerSlab + 7, Last(a));
             l.Make(2, 9, Last(b));
             l.Free(a);
             return l.Keep(l.Make(3, 12 * kPerSlab));
         }},
        {"more slabs than one pass guesses",
         [](SlabLists& l, std::mt19937&) {
             return l.Keep(l.Make(1, (listruns::kSlabRuns + 40) * kPerSlab + 2));
         }},
        {"shuffled",
         [](SlabLists& l, std::mt19937& rng) {
             SlabNode* a = l.Make(1, 30 * kPerSlab);
             std::vector<SlabNode*> t;
             for (SlabNode* p = a; p; p = p->next)
                 t.push_back(p);
             std::shuffle(t.begin(), t.end(), rng);
             for (size_t i = 0; i < t.size(); ++i)
                 t[i]->next = i + 1 < t.size() ? t[i + 1] : nullptr;
             return l.Keep(t[0]);
         },
         Walker::kNone},
        {"backwards through the slabs",
         [](SlabLists& l, std::mt19937&) {
             SlabNode* a = l.Make(1, 20 * kPerSlab);
             SlabNode* head = nullptr;
             for (SlabNode* p = a; p;) {
                 SlabNode* next = p->next;
                 p->next = head;
                 head = p;
                 p = next;
             }
             return l.Keep(head);
         },
         Walker::kNone},
        {"short", [](SlabLists& l, std::mt19937&) { return l.Keep(l.Make(1, kAlone - 3)); }},
        {"short, inside a slab between two other lists",
         [](SlabLists& l, std::mt19937&) {
             l.Keep(l.Make(2, kPerSlab - 6));
             SlabNode* a = l.Keep(l.Make(1, 5));
             l.Keep(l.Make(3, 1));
             return a;
         },
         Walker::kAll},
    };
    for (int threads : {1, 2, 8}) {
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(testing::Message() << layout.name << ", " << threads << " threads");
            std::mt19937 rng(7);
            SlabLists lists(kPerSlab);
            SlabNode* head = layout.make(lists, rng);
            OSISetParallelThreadsForTesting(threads);
            for (bool along : {false, true}) {
                SCOPED_TRACE(along ? "with an along walker" : "body alone");
                ExpectEachOnce(lists.Pool(), head, kRun, kAlone, along, layout.walker);
            }
            OSISetParallelThreadsForTesting(0);
        }
    }
}

TEST(RecordPool, SlotsToSlabEndCountOnlySlotsOfItsSlabs) {
    RecordPool pool(40, 8, true);
    std::vector<void*> made(20);
    ASSERT_TRUE(pool.AllocateMany(made.data(), made.size()));
    std::set<size_t> left;
    for (void* p : made)
        left.insert(pool.SlotsToSlabEnd(p));
    EXPECT_EQ(left, (std::set<size_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(pool.SlotsToSlabEnd(made[0]), 8u); // a fresh slab from its first slot
    EXPECT_EQ(pool.SlotsToSlabEnd(static_cast<char*>(made[0]) + 16), 0u); // inside a slot
    int local = 0;
    EXPECT_EQ(pool.SlotsToSlabEnd(&local), 0u);
    RecordPool plain(40, 8, false);
    void* p = plain.Allocate();
    EXPECT_EQ(plain.SlotsToSlabEnd(p), 0u);
    plain.Free(p);
    pool.FreeMany(made.data(), made.size());
}

} // namespace
} // namespace scenetest
