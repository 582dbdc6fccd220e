// Fill regions: boundaries traced from the fill chains, nesting of holes and islands, pruning of
// dangling chains, the three fill modes, shared fill styles and the fills on each chain side.
#include <cmath>

#include "tests/fixtures/AllocationFailure.h"
#include "tests/render/VectorTestSupport.h"

namespace vectortest {
namespace {

// Each test draws a small map as rows of letters, with a dot for background, and lets FillTrace
// follow its edges into chains and regions. One of three colour passes then sets a region's kind
// and colours, AssignChainFills uses them to set owners and the two sides of each chain, and
// NumberFillStyles gives out the style numbers last. The region list starts with the region met
// later in the map: a hole comes before the square around it, the right square before the left.
// The last test builds the regions by hand so that single allocations can be refused.
uint32_t Grey(int32_t g) {
    return (uint32_t(g) << 24) | (uint32_t(g) << 16) | (uint32_t(g) << 8) | 0xFF;
}

TEST(FillRegionsTest, TurnClassesAndGradientWeight) {
    struct Turn {
        int32_t ix, iy, ox, oy, k;
    };
    // Each row is a step in, a step out and the class. Straight on is 1 and straight back 3; the
    // turns follow the sign of ix * oy - iy * ox, 0 when negative and 2 when positive. For (1,0)
    // then (0,-1) it is -1, so 0.
    const Turn turns[] = {
        {1, 0, 1, 0, 1}, {1, 0, -1, 0, 3}, {1, 0, 0, -1, 0},  {1, 0, 0, 1, 2},
        {0, 1, 1, 0, 0}, {0, 1, -1, 0, 2}, {0, -1, -1, 0, 0}, {-1, 0, 0, 1, 0},
    };
    for (const Turn& t : turns)
        EXPECT_EQ(TurnClass(t.ix, t.iy, t.ox, t.oy), t.k) << t.ix << t.iy << t.ox << t.oy;
    // The weight stays 0 below 0.75, and the points checked above that fit (t - 0.75) * 4: 0.875
    // gives 0.5 and 1.0 gives 1.
    EXPECT_EQ(GradientWeight(0.0f), 0.0f);
    EXPECT_EQ(GradientWeight(0.74f), 0.0f);
    EXPECT_NEAR(GradientWeight(0.75f), 0.0f, 1e-6);
    EXPECT_NEAR(GradientWeight(0.875f), 0.5f, 1e-5);
    EXPECT_NEAR(GradientWeight(1.0f), 1.0f, 1e-6);
}

TEST(FillRegionsTest, SolidSquareOnEmptyGround) {
    std::unique_ptr<RegionMap> map = MapOf({"......", ".aa...", ".aa...", "......"});
    FillTrace t(*map);
    ASSERT_EQ(CountRegions(t.regions), 1);
    SampleRegionColours(*map, t.regions);
    // Kind 0 is a solid fill, 1 a gradient and -1 no fill.
    EXPECT_EQ(t.regions->kind, 0);
    const uint32_t a = ColourOf('a');
    EXPECT_EQ(t.regions->colour1[0], int32_t(a >> 24));
    EXPECT_EQ(t.regions->colour1[1], int32_t((a >> 16) & 255));
    EXPECT_EQ(t.regions->colour1[2], int32_t((a >> 8) & 255));
    int32_t x, y;
    // The point must be a cell of the region itself, here the square's top left cell.
    t.regions->SamplePoint(&x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

TEST(FillRegionsTest, SquareWithAHole) {
    std::unique_ptr<RegionMap> map = MapOf({
        ".......",
        ".aaaaa.",
        ".a...a.",
        ".a...a.",
        ".aaaaa.",
        ".......",
    });
    FillTrace t(*map);
    ASSERT_EQ(CountRegions(t.regions), 2);
    FillRegion* hole = t.regions;
    FillRegion* square = t.regions->next;
    EXPECT_EQ(square->child, hole);
    EXPECT_EQ(hole->child, nullptr);
    SampleRegionColours(*map, t.regions);
    EXPECT_EQ(square->kind, 0);
    EXPECT_EQ(hole->kind, -1);
    AssignChainFills(*map, t.regions, t.chains);
    EXPECT_EQ(square->owner, square);
    EXPECT_EQ(hole->owner, nullptr);
    // Every hole chain has the square on one side and nothing on the other; the outer chains
    // the same.
    for (const BoundaryChain& bc : hole->chains) {
        const EdgeChain* c = bc.chain;
        // The first check rules out the square on both sides or on neither, the second rules out
        // another region opposite it.
        EXPECT_TRUE((c->left == square) != (c->right == square));
        EXPECT_TRUE(c->left == nullptr || c->right == nullptr);
    }
    for (const EdgeChain* c = t.chains; c; c = c->next)
        EXPECT_TRUE((c->left == square && !c->right) || (c->right == square && !c->left));
    // The square's fill leaves the hole out.
    map->ClearInsideBits();
    // The inside bits are cleared first, so bit 0 of a cell can only come from this one outline.
    // Cell (3,3) lies in the hole, (1,1) on the ring.
    map->FillOutline(*square);
    EXPECT_EQ(map->GetCell(3, 3) & 1, 0u);
    EXPECT_EQ(map->GetCell(1, 1) & 1, 1u);
}

TEST(FillRegionsTest, DanglingChainIsPruned) {
    std::unique_ptr<RegionMap> map = MapOf({"aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa"});
    // A face-region mark ending inside one colour.
    map->SetEdgeBits(3, 1, 2);
    // This mark lies in the same column as the one before, one row on, so both join into a chain
    // whose two ends have x = 3. The search below finds the spur by that.
    map->SetEdgeBits(3, 2, 2);
    FillTrace t(*map);
    ASSERT_EQ(CountRegions(t.regions), 1);
    const EdgeChain* spur = nullptr;
    for (const EdgeChain* c = t.chains; c; c = c->next)
        if (c->a->x == 3 && c->b->x == 3) spur = c;
    ASSERT_NE(spur, nullptr);
    // Bit 0 marks a pruned chain. It stays in the chain list though no region's boundary names it,
    // so loops over all chains have to skip it.
    EXPECT_EQ(spur->flags & 1, 1);
    for (const BoundaryChain& bc : t.regions->chains)
        EXPECT_NE(bc.chain, spur);
    // Along the grid border one side of every chain is outside: no fill there.
    SampleRegionColours(*map, t.regions);
    AssignChainFills(*map, t.regions, t.chains);
    for (const EdgeChain* c = t.chains; c; c = c->next) {
        if (c == spur) continue;
        EXPECT_TRUE((c->left == t.regions) != (c->right == t.regions));
        EXPECT_TRUE(!c->left || !c->right);
    }
}

TEST(FillRegionsTest, EqualFillsShareOneStyleOwnedByTheEarlier) {
    std::unique_ptr<RegionMap> map = MapOf({"........", ".aa..aa.", ".aa..aa.", "........"});
    FillTrace t(*map);
    ASSERT_EQ(CountRegions(t.regions), 2);
    FillRegion* right = t.regions;
    FillRegion* left = t.regions->next;
    SampleRegionColours(*map, t.regions);
    AssignChainFills(*map, t.regions, t.chains);
    EXPECT_EQ(right->owner, right);
    // Both squares have the same colour, so the left one takes the owner of the region ahead of it
    // in the list.
    EXPECT_EQ(left->owner, right);
    NumberFillStyles(t.regions, t.chains);
    EXPECT_EQ(right->styleIndex, 1);
    EXPECT_EQ(right->owner, right);
    // A region that shares another's style gets no number of its own: its index is 0 and its owner
    // is cleared.
    EXPECT_EQ(left->styleIndex, 0);
    EXPECT_EQ(left->owner, nullptr);
    for (const EdgeChain* c = t.chains; c; c = c->next)
        EXPECT_EQ(c->left ? c->left : c->right, right);
}

TEST(FillRegionsTest, AveragedAndGradientFills) {
    std::unique_ptr<RegionMap> map = MapOf({
        "..........",
        ".aaaaaaaa.",
        ".aaaaaaaa.",
        ".aaaaaaaa.",
        ".aaaaaaaa.",
        ".aaaaaaaa.",
        "..........",
    });
    FillTrace t(*map);
    ASSERT_EQ(CountRegions(t.regions), 1);
    FillRegion& r = *t.regions;
    // Uniform: solid in both modes.
    FitRegionGradients(*map, t.regions);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.colour1[0], int32_t(ColourOf('a') >> 24));
    // Shaded: one bright cell in a dark region.
    for (int32_t y = 1; y <= 5; ++y)
        for (int32_t x = 1; x <= 8; ++x)
            map->SetCell(x, y, Grey(x == 6 && y == 4 ? 250 : 50), 0);
    AverageRegionColours(*map, t.regions);
    EXPECT_EQ(r.kind, 0);
    // The region has 8 * 5 = 40 cells, so the mean is (250 + 1950) / 40 = 55.
    EXPECT_EQ(r.colour1[0], (250 + 39 * 50) / 40);
    // An inverted range, so neither starting value can pass for the 150 and 750 expected below.
    r.brightMin = 1000;
    r.brightMax = 0;
    FitRegionGradients(*map, t.regions);
    EXPECT_EQ(r.kind, 1);
    // Brightness is the sum of the three channels: 3 * 50 = 150 and 3 * 250 = 750. The brightest
    // cell gives the centre and the first colour.
    EXPECT_EQ(r.brightMin, 150);
    EXPECT_EQ(r.brightMax, 750);
    EXPECT_EQ(r.centreX, 6);
    EXPECT_EQ(r.centreY, 4);
    EXPECT_EQ(r.colour1[0], 250);
    EXPECT_EQ(r.colour2[0], 50);
    double sum = 0;
    for (int32_t y = 1; y <= 5; ++y)
        for (int32_t x = 1; x <= 8; ++x)
            if (!(x == 6 && y == 4)) sum += std::hypot(x - 6, y - 4);
    // The radius is the mean distance of the 39 dark cells from the centre, cut to a whole number;
    // the centre cell is not counted.
    EXPECT_EQ(r.radius, int32_t(sum / 39));
    // A region of background is no fill in every mode.
    std::unique_ptr<RegionMap> ground = MapOf({"aaaa", "a..a", "aaaa"});
    FillTrace g(*ground);
    ASSERT_EQ(CountRegions(g.regions), 2);
    AverageRegionColours(*ground, g.regions);
    EXPECT_EQ(g.regions->kind, -1);
    EXPECT_EQ(g.regions->next->kind, 0);
}

TEST(FillRegionsTest, FailedAllocationFreesTheRegions) {
    // The start order's sort may fail and fall back to a search: no status then.
    bool succeeded = false, refused = false;
    // Each round refuses a later allocation, until one round ends with none refused. The limit of
    // 60 keeps the loop finite, and the check after it fails if that round was never reached.
    for (long n = 0; !succeeded && n < 60; ++n) {
        std::unique_ptr<RegionMap> map = MapOf({".....", ".a.b.", "....."});
        LatticeEdge* e = nullptr;
        LatticeVertex* v = nullptr;
        EdgeChain* chains = nullptr;
        ASSERT_EQ(map->FindColourEdges(&e, &v), 0);
        LinkLatticeEdges(e);
        ASSERT_EQ(BuildEdgeChains(&e, &chains), 0);
        LinkEdgeChains(chains);
        FillRegion* regions = nullptr;
        // Armed only after the set-up, so the count covers the allocations of BuildFillRegions
        // alone.
        allocfail::FailAt(n);
        const OSIErr status = BuildFillRegions(&chains, &regions);
        const bool fired = allocfail::Fired();
        // Disarmed before the checks, which may allocate memory themselves.
        allocfail::Disarm();
        if (status == 257) {
            EXPECT_TRUE(fired);
            EXPECT_EQ(regions, nullptr);
            refused = true;
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(CountRegions(regions), 2);
            // Status 0 alone is not the end: a refused sort still gives both regions through the
            // fallback, and later allocations remain to be tried.
            succeeded = !fired;
        }
        FreeFillRegions(&regions);
        FreeEdgeChains(&chains);
        FreeLatticeVertices(&v);
    }
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(refused);
}

} // namespace
} // namespace vectortest
