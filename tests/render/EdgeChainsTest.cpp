// Edge chains: building from lattice edges (isolated edges, rings split in two), the reduction
// against a recursive reading of its rule (also on a worst case nested once per point), merging of
// coinciding chains by their fills, and path ordering.
#include <functional>
#include <memory>
#include <random>

#include "tests/fixtures/AllocationFailure.h"
#include "tests/render/VectorTestSupport.h"

namespace vectortest {
namespace {

using Pts = std::vector<std::pair<int32_t, int32_t>>;

// Chains of the lattice edges given as unit steps.
struct Built {
    LatticeEdge* edges = nullptr;
    LatticeVertex* vertices = nullptr;
    EdgeChain* chains = nullptr;
    explicit Built(const std::vector<Seg>& segs) {
        for (const auto& [x1, y1, x2, y2] : segs)
            EXPECT_NE(AddLatticeEdge(x1, y1, x2, y2, &edges, &vertices), nullptr);
        LinkLatticeEdges(edges);
        EXPECT_EQ(BuildEdgeChains(&edges, &chains), 0);
        EXPECT_EQ(edges, nullptr);
        LinkEdgeChains(chains);
    }
    ~Built() {
        FreeEdgeChains(&chains);
        FreeLatticeVertices(&vertices);
    }
};

TEST(EdgeChainsTest, BuildingFromLatticeEdges) {
    {
        Built b({{3, 4, 4, 4}});
        ASSERT_EQ(CountChains(b.chains), 1);
        EXPECT_EQ(Points(b.chains).size(), 2u);
        EXPECT_NE(b.chains->a, b.chains->b);
    }
    {
        // The boundary of one cell: five points with the first repeated, split in two chains of
        // three from the first corner to the opposite one.
        Built b({{0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}});
        ASSERT_EQ(CountChains(b.chains), 2);
        const EdgeChain* second = b.chains;
        const EdgeChain* first = b.chains->next;
        EXPECT_EQ(first->Count(), 3);
        EXPECT_EQ(second->Count(), 3);
        EXPECT_EQ(first->a, second->b);
        EXPECT_EQ(first->b, second->a);
        const Pts p = Points(first);
        EXPECT_EQ(std::abs(p[0].first - p[2].first), 1);
        EXPECT_EQ(std::abs(p[0].second - p[2].second), 1);
    }
    {
        // A T junction: three chains meeting at (2, 0), each from a junction or an end.
        Built b(
            {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}, {3, 0, 4, 0}, {2, 0, 2, 1}, {2, 1, 2, 2}});
        ASSERT_EQ(CountChains(b.chains), 3);
        for (const EdgeChain* c = b.chains; c; c = c->next) {
            EXPECT_EQ(c->Count(), 3);
            EXPECT_TRUE((c->a->x == 2 && c->a->y == 0) || (c->b->x == 2 && c->b->y == 0));
        }
    }
}

TEST(EdgeChainsTest, KeysPreferTheLeftmostVerticalStep) {
    LatticeVertex p[4] = {{3, 2}, {3, 1}, {4, 1}, {4, 0}};
    EdgeChain c;
    c.points = {&p[0], &p[1], &p[2], &p[3]};
    c.ComputeKey();
    EXPECT_EQ(c.key, 6);          // vertical at x = 3 beats the horizontal step 2 x 3 + 1
    EXPECT_EQ(c.keyDirection, 0); // it runs upwards
    c.Reverse();
    c.ComputeKey();
    EXPECT_EQ(c.keyDirection, 1);
    LatticeVertex q[2] = {{5, 5}, {4, 5}};
    EdgeChain h;
    h.points = {&q[0], &q[1]};
    h.ComputeKey();
    EXPECT_EQ(h.key, 9);
}

// The reduction rule read recursively, as the test's reference.
int32_t referenceDepth = 0, maxReferenceDepth = 0;

void Reference(const std::vector<LatticeVertex*>& p, int32_t lo, int32_t hi, double tol,
               std::vector<char>& keep) {
    if (hi - 1 <= lo) return;
    struct Nest {
        Nest() { maxReferenceDepth = std::max(maxReferenceDepth, ++referenceDepth); }
        ~Nest() { --referenceDepth; }
    } nest;
    double best = 0.0;
    int32_t at = -1;
    for (int32_t i = lo + 1; i < hi; ++i) {
        const double d = SegmentDistance2(p[size_t(i)]->x, p[size_t(i)]->y, p[size_t(lo)]->x,
                                          p[size_t(lo)]->y, p[size_t(hi)]->x, p[size_t(hi)]->y);
        if (d > best) {
            best = d;
            at = i;
        }
    }
    if (at >= 0 && tol < best) {
        keep[size_t(at)] = 1;
        Reference(p, lo, at, tol, keep);
        Reference(p, at, hi, tol, keep);
    }
}

std::vector<int32_t> ReferenceIndexes(const std::vector<LatticeVertex*>& p, double tol) {
    std::vector<char> keep(p.size(), 0);
    keep.front() = keep.back() = 1;
    Reference(p, 0, int32_t(p.size()) - 1, tol, keep);
    std::vector<int32_t> out;
    for (size_t i = 0; i < p.size(); ++i)
        if (keep[i]) out.push_back(int32_t(i));
    return out;
}

// A zigzag along y = 0..2 ending on y = 0: every split falls next to the low end.
std::vector<LatticeVertex> Zigzag(int32_t n) {
    std::vector<LatticeVertex> v(size_t(n) + 1);
    for (int32_t k = 0; k < n; ++k)
        v[size_t(k)] = {k, 2 * (k % 2)};
    v[size_t(n)] = {n, 0};
    return v;
}

std::vector<LatticeVertex*> Refs(std::vector<LatticeVertex>& v) {
    std::vector<LatticeVertex*> p;
    for (LatticeVertex& x : v)
        p.push_back(&x);
    return p;
}

TEST(EdgeChainsTest, SimplificationKeepsWhatTheRecursiveRuleKeeps) {
    // A collinear run keeps its ends at any tolerance.
    std::vector<LatticeVertex> line;
    for (int32_t i = 0; i < 10; ++i)
        line.push_back({i, 2 * i});
    for (double tol : {0.0, 1.1, 20.0})
        EXPECT_EQ(SimplifiedIndexes(Refs(line), tol), (std::vector<int32_t>{0, 9}));
    // A point at exactly the tolerance is dropped, just beyond it kept.
    std::vector<LatticeVertex> bump = {{0, 0}, {1, 1}, {2, 0}};
    EXPECT_EQ(SimplifiedIndexes(Refs(bump), 1.0), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(SimplifiedIndexes(Refs(bump), 0.99), (std::vector<int32_t>{0, 1, 2}));
    // Random walks and the zigzag against the recursive reading.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<LatticeVertex> walk(1, LatticeVertex{0, 0});
        for (int i = 0; i < 200; ++i) {
            LatticeVertex v = walk.back();
            (rng() % 2 ? v.x : v.y) += rng() % 2 ? 1 : -1;
            walk.push_back(v);
        }
        const double tol = 1.1 + (rng() % 190) * 0.1;
        EXPECT_EQ(SimplifiedIndexes(Refs(walk), tol), ReferenceIndexes(Refs(walk), tol));
    }
    std::vector<LatticeVertex> z = Zigzag(300);
    const std::vector<int32_t> kept = SimplifiedIndexes(Refs(z), 1.0);
    EXPECT_EQ(kept, ReferenceIndexes(Refs(z), 1.0));
    EXPECT_GT(kept.size(), 290u); // the zigzag splits at nearly every point
}

TEST(EdgeChainsTest, DeepReductionKeepsWhatTheRecursiveRuleKeeps) {
    // 6000 nested splits, each next to an end: the recursive reading nests once per point, the
    // reduction keeps its ranges on the heap and keeps the same points. (The work grows with the
    // square of the length, so a chain of a million such points is out of a test's reach.)
    std::vector<LatticeVertex> z = Zigzag(6000);
    const std::vector<LatticeVertex*> p = Refs(z);
    referenceDepth = maxReferenceDepth = 0;
    const std::vector<int32_t> expected = ReferenceIndexes(p, 1.0);
    EXPECT_GT(maxReferenceDepth, 5990);
    EXPECT_EQ(SimplifiedIndexes(p, 1.0), expected);
}

// Two chains over the same points with the fills given.
struct Twins {
    LatticeVertex v[3] = {{0, 0}, {1, 0}, {2, 0}};
    FillRegion f[4];
    EdgeChain* head = nullptr;
    EdgeChain* c = new EdgeChain;
    EdgeChain* d = new EdgeChain;
    Twins(bool reversed) {
        c->points = {&v[0], &v[1], &v[2]};
        d->points = c->points;
        if (reversed) d->points = {&v[2], &v[1], &v[0]};
        for (EdgeChain* x : {c, d}) {
            x->a = x->points.front();
            x->b = x->points.back();
        }
        c->next = d;
        head = c;
        LinkEdgeChains(head);
    }
    ~Twins() { FreeEdgeChains(&head); }
};

TEST(EdgeChainsTest, CoincidingChainsMergeOverASharedFill) {
    struct Case {
        int l1, r1, l2, r2; // fill indexes, -1 none
        bool merge;
        int left, right;
    };
    const Case cases[] = {
        {0, 1, 0, 2, true, 2, 1},       // l1 = l2
        {0, 1, 2, 0, true, 2, 1},       // l1 = r2
        {0, 1, 1, 2, true, 0, 2},       // r1 = l2
        {0, 1, 2, 1, true, 0, 2},       // r1 = r2
        {0, 1, 2, 3, false, 0, 1},      // no fill shared
        {-1, -1, -1, -1, true, -1, -1}, // outline chains always merge
    };
    for (bool reversed : {false, true})
        for (const Case& k : cases) {
            Twins t(reversed);
            auto fill = [&](int i) { return i < 0 ? nullptr : &t.f[i]; };
            t.c->left = fill(k.l1);
            t.c->right = fill(k.r1);
            t.d->left = fill(k.l2);
            t.d->right = fill(k.r2);
            EdgeChain* c = t.c;
            MergeDuplicateChains(&t.head);
            ASSERT_EQ(CountChains(t.head), k.merge ? 1 : 2);
            if (!k.merge) {
                EXPECT_EQ(t.head->next, c); // survivors in reverse order
                continue;
            }
            EXPECT_EQ(t.head, c);
            EXPECT_EQ(c->left, fill(k.left));
            EXPECT_EQ(c->right, fill(k.right));
        }
    // Different points never merge.
    Twins t(false);
    LatticeVertex other{1, 1};
    t.d->points[1] = &other;
    MergeDuplicateChains(&t.head);
    EXPECT_EQ(CountChains(t.head), 2);
}

TEST(EdgeChainsTest, OrderingFollowsPathsAndReversesAgainstThem) {
    // Path (0,0)-(1,0)-(2,0)-(3,0) from three chains, the middle one stored backwards.
    LatticeVertex v[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    FillRegion l, r;
    auto make = [](LatticeVertex* a, LatticeVertex* b) {
        auto* c = new EdgeChain;
        c->points = {a, b};
        c->a = a;
        c->b = b;
        c->ComputeKey();
        return c;
    };
    EdgeChain* first = make(&v[0], &v[1]);
    EdgeChain* middle = make(&v[2], &v[1]);
    middle->left = &l;
    middle->right = &r;
    EdgeChain* last = make(&v[2], &v[3]);
    EdgeChain* head = last;
    last->next = middle;
    middle->next = first;
    LinkEdgeChains(head);
    OrderEdgeChains(&head);
    ASSERT_EQ(head, first);
    ASSERT_EQ(head->next, middle);
    ASSERT_EQ(head->next->next, last);
    EXPECT_EQ(Points(middle), (Pts{{1, 0}, {2, 0}}));
    EXPECT_EQ(middle->left, &r);
    EXPECT_EQ(middle->right, &l);
    EXPECT_EQ(Points(last), (Pts{{2, 0}, {3, 0}}));
    FreeEdgeChains(&head);

    // Separate chains with equal keys start in list order.
    LatticeVertex w[6] = {{0, 0}, {0, 1}, {0, 5}, {0, 6}, {0, 9}, {0, 10}};
    EdgeChain* p = make(&w[0], &w[1]);
    EdgeChain* q = make(&w[2], &w[3]);
    EdgeChain* s = make(&w[4], &w[5]);
    head = q;
    q->next = s;
    s->next = p;
    LinkEdgeChains(head);
    OrderEdgeChains(&head);
    EXPECT_EQ(head, q);
    EXPECT_EQ(head->next, s);
    EXPECT_EQ(head->next->next, p);
    FreeEdgeChains(&head);
}

TEST(EdgeChainsTest, FailedAllocationFreesTheChainsAndKeepsTheEdges) {
    // A ring (two chains) and a spur: every allocation of the build fails in turn.
    bool succeeded = false;
    for (long n = 0; !succeeded && n < 50; ++n) {
        LatticeEdge* e = nullptr;
        LatticeVertex* v = nullptr;
        for (const auto& [x1, y1, x2, y2] :
             std::vector<Seg>{{0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {5, 5, 6, 5}})
            ASSERT_NE(AddLatticeEdge(x1, y1, x2, y2, &e, &v), nullptr);
        LinkLatticeEdges(e);
        EdgeChain* chains = nullptr;
        allocfail::FailAt(n);
        const OSIErr status = BuildEdgeChains(&e, &chains);
        const bool fired = allocfail::Fired();
        allocfail::Disarm();
        if (fired) {
            EXPECT_EQ(status, 257) << n;
            EXPECT_EQ(chains, nullptr);
            EXPECT_EQ(EdgeSet(e).size(), 5u);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(e, nullptr);
            EXPECT_EQ(CountChains(chains), 3);
            succeeded = true;
        }
        FreeEdgeChains(&chains);
        FreeLatticeEdges(&e);
        FreeLatticeVertices(&v);
    }
    EXPECT_TRUE(succeeded);
}

} // namespace
} // namespace vectortest
