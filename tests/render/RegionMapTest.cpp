// The region map: its grid limits, the three lattice-edge passes at the grid border, the
// majority filter, the vertex lookup, and the inside marking of regions with holes and islands
// against an even-odd test of random nested regions.
#include <random>

#include "tests/fixtures/PeakHeap.h"
#include "tests/render/VectorTestSupport.h"

namespace vectortest {
namespace {

TEST(RegionMapTest, GridSizeIsComputedWideAndRefusedBeyondItsLimits) {
    struct Case {
        int32_t w, h, s;
        OSIErr status;
        int32_t cw, ch;
    };
    const Case cases[] = {
        {640, 480, 2, 0, 1280, 960},   {640, 480, 1, 0, 640, 480},
        {16384, 16384, 3, 257, 0, 0},  // 49152 a side: 32-bit area would wrap
        {32767, 1, 1, 0, 32767, 1},    // the widest row
        {32768, 1, 1, 257, 0, 0},      // one cell too wide for the 16-bit rectangle
        {1, 1, 2147483647, 257, 0, 0}, // a scale that overflows a 32-bit side
        {16384, 16384, 2, 257, 0, 0},  // 32768 a side
        {16000, 16000, 2, 257, 0, 0},  // sides fit, memory (4.25 GB) does not
        {640, 480, 0, 257, 0, 0},      {0, 480, 1, 257, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t cw = 0, ch = 0;
        EXPECT_EQ(RegionMapSize(c.w, c.h, c.s, &cw, &ch), c.status)
            << c.w << "x" << c.h << "@" << c.s;
        EXPECT_EQ(cw, c.cw);
        EXPECT_EQ(ch, c.ch);
    }
    OSIErr status = 0;
    std::unique_ptr<RegionMap> map = NewRegionMap(640, 480, 2, &status);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(map->width, 1280);
    EXPECT_EQ(map->height, 960);
    EXPECT_EQ(map->scale, 2);
    EXPECT_EQ(map->edgeStride, 320);
}

TEST(RegionMapTest, RefusedGridAllocatesNothingLarge) {
    ASSERT_TRUE(PeakHeap::Available());
    PeakHeap peak;
    OSIErr status = 0;
    EXPECT_EQ(NewRegionMap(16384, 16384, 3, &status), nullptr);
    EXPECT_EQ(status, 257);
    EXPECT_LT(peak.PeakBytes(), 1 << 20);
}

TEST(RegionMapTest, EmptyFrameGivesNoEdgesInAnyPass) {
    std::unique_ptr<RegionMap> map = NewRegionMap(5, 4, 1);
    map->Clear();
    map->ClearEdgeMap();
    LatticeEdge* e = nullptr;
    LatticeVertex* v = nullptr;
    EXPECT_EQ(map->FindOutlineEdges(&e, &v), 0);
    EXPECT_EQ(map->FindFaceEdges(&e, &v), 0);
    map->MarkBackground();
    EXPECT_EQ(map->FindColourEdges(&e, &v), 0);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(v, nullptr);
}

TEST(RegionMapTest, BorderCellsInTheColourAndFacePasses) {
    // A coloured cell in the last column; background elsewhere, also along the border.
    std::unique_ptr<RegionMap> map = MapOf({"....", "...a", "...."});
    LatticeEdge* e = nullptr;
    LatticeVertex* v = nullptr;
    ASSERT_EQ(map->FindColourEdges(&e, &v), 0);
    EXPECT_EQ(EdgeSet(e), (std::set<Seg>{{3, 1, 4, 1}, {3, 2, 4, 2}, {3, 1, 3, 2}, {4, 1, 4, 2}}));
    FreeLatticeEdges(&e);
    FreeLatticeVertices(&v);
    // The same picture as face words: no edge at x = width, the horizontal border edges run
    // one unit beyond the grid.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            map->SetCell(x, y, map->GetCell(x, y) == kRegionBackground ? 8u : 4u, 0);
    ASSERT_EQ(map->FindFaceEdges(&e, &v), 0);
    EXPECT_EQ(
        EdgeSet(e),
        (std::set<Seg>{{3, 1, 4, 1}, {4, 1, 5, 1}, {3, 2, 4, 2}, {4, 2, 5, 2}, {3, 1, 3, 2}}));
    FreeLatticeEdges(&e);
    FreeLatticeVertices(&v);
    // Below the last row a vertical unit edge continues.
    std::unique_ptr<RegionMap> low = MapOf({"...", ".ab"});
    ASSERT_EQ(low->FindFaceEdges(&e, &v), 0);
    EXPECT_TRUE(EdgeSet(e).count({2, 2, 2, 3}));
    EXPECT_TRUE(EdgeSet(e).count({1, 2, 1, 3}));
    FreeLatticeEdges(&e);
    FreeLatticeVertices(&v);
}

TEST(RegionMapTest, MajorityOfNine) {
    struct Case {
        uint32_t w[9];
        uint32_t expected;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 2, 1, 1, 1, 1}, 1}, // an isolated word vanishes
        {{1, 1, 1, 1, 2, 2, 2, 2, 3}, 2}, // four against four: the centre keeps its word
        {{1, 1, 1, 2, 3, 2, 3, 2, 1}, 1}, // 1 four times beats 2 three times
        {{2, 1, 2, 1, 3, 1, 2, 4, 5}, 2}, // three 2s and three 1s: the first to occur
        {{4, 5, 6, 7, 8, 9, 10, 11, 12}, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MajorityOf9(c.w), c.expected);
    std::unique_ptr<RegionMap> map = MapOf({"aaaa", "abaa", "aaaa"});
    ASSERT_EQ(map->MajorityFilter(), 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(map->GetCell(x, y), ColourOf('a')) << x << "," << y;
    // Each result comes from unfiltered neighbours: a stripe two cells wide stays.
    std::unique_ptr<RegionMap> stripe = MapOf({"aabb", "aabb", "aabb"});
    ASSERT_EQ(stripe->MajorityFilter(), 0);
    EXPECT_EQ(stripe->GetCell(1, 1), ColourOf('a'));
    EXPECT_EQ(stripe->GetCell(2, 1), ColourOf('b'));
}

TEST(RegionMapTest, CornersAreFoundAgainAndNeverDuplicated) {
    LatticeEdge* e = nullptr;
    LatticeVertex* v = nullptr;
    LatticeEdge* first = AddLatticeEdge(2, 5, 3, 5, &e, &v);
    LatticeEdge* second = AddLatticeEdge(3, 5, 4, 5, &e, &v);
    LatticeEdge* again = AddLatticeEdge(2, 5, 3, 5, &e, &v);
    ASSERT_TRUE(first && second && again);
    EXPECT_EQ(first->b, second->a);
    EXPECT_EQ(first->a, again->a);
    EXPECT_EQ(first->b, again->b);
    int32_t n = 0;
    for (LatticeVertex* p = v; p; p = p->next)
        ++n;
    EXPECT_EQ(n, 3);
    LinkLatticeEdges(e);
    int32_t degree = 0;
    for (LatticeEdge* x = first->b->firstEdge; x; x = x->NextAt(first->b))
        ++degree;
    EXPECT_EQ(degree, 3);
    FreeLatticeEdges(&e);
    FreeLatticeVertices(&v);
}

TEST(RegionMapTest, HolesAndIslandsStayClear) {
    std::unique_ptr<RegionMap> map = MapOf({
        ".........",
        ".aaaaaaa.",
        ".a.....a.",
        ".a.bbb.a.",
        ".a.bbb.a.",
        ".a.....a.",
        ".aaaaaaa.",
        ".........",
    });
    FillTrace t(*map);
    ASSERT_EQ(CountRegions(t.regions), 3);
    // Regions run newest first: the island, the hole, the square.
    FillRegion* square = t.regions->next->next;
    FillRegion* hole = t.regions->next;
    FillRegion* island = t.regions;
    EXPECT_EQ(square->child, hole);
    EXPECT_EQ(hole->child, island);
    map->ClearInsideBits();
    const OSIRect r = map->FillOutline(*square);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.bottom, 7);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            const bool ring =
                (y == 1 || y == 6 || x == 1 || x == 7) && x >= 1 && x <= 7 && y >= 1 && y <= 6;
            EXPECT_EQ((map->GetCell(x, y) & 1) != 0, ring) << x << "," << y;
        }
    map->FillOutline(*hole);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            const bool in =
                x >= 2 && x <= 6 && y >= 2 && y <= 5 && !(x >= 3 && x <= 5 && y >= 3 && y <= 4);
            EXPECT_EQ((map->GetCell(x, y) & 1) != 0, in) << x << "," << y;
        }
}

TEST(RegionMapTest, ChainWalkedTwiceTogglesNothing) {
    std::unique_ptr<RegionMap> map = MapOf({"....", ".aa.", ".aa.", "...."});
    FillTrace t(*map);
    ASSERT_EQ(CountRegions(t.regions), 1);
    FillRegion& r = *t.regions;
    map->ClearInsideBits();
    map->FillOutline(r);
    std::vector<uint32_t> once(map->cells.get(), map->cells.get() + 16);
    // A spur into the square walked out and back.
    LatticeVertex p{2, 1}, q{2, 2};
    EdgeChain spur;
    spur.points = {&p, &q};
    r.chains.push_back({&spur, false});
    r.chains.push_back({&spur, true});
    map->ClearInsideBits();
    map->FillOutline(r);
    EXPECT_EQ(std::vector<uint32_t>(map->cells.get(), map->cells.get() + 16), once);
    r.chains.resize(r.chains.size() - 2);
}

TEST(RegionMapTest, FillOutlineMatchesEvenOddOnRandomNestedRegions) {
    std::mt19937 rng(65);
    for (int trial = 0; trial < 40; ++trial) {
        const int32_t w = 24, h = 20;
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        // Nested and overlapping rectangles of a few colours, painted in turn.
        const int n = 2 + int(rng() % 6);
        for (int k = 0; k < n; ++k) {
            const int32_t x0 = int32_t(rng() % w), y0 = int32_t(rng() % h);
            const int32_t x1 = x0 + 1 + int32_t(rng() % (w - x0)),
                          y1 = y0 + 1 + int32_t(rng() % (h - y0));
            const char c = "ab.c"[rng() % 4];
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    rows[size_t(y)][size_t(x)] = c;
        }
        std::unique_ptr<RegionMap> map = MapOf(rows);
        FillTrace t(*map);
        map->ClearInsideBits();
        for (FillRegion* r = t.regions; r; r = r->next) {
            const OSIRect rect = map->FillOutline(*r);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    bool expected = InsideBoundary(*r, x, y);
                    for (const FillRegion* c = r->child; c; c = c->sibling)
                        expected = expected && !InsideBoundary(*c, x, y);
                    const bool marked = (map->GetCell(x, y) & 1) != 0;
                    ASSERT_EQ(marked, expected) << "trial " << trial << " cell " << x << "," << y;
                    if (marked) {
                        EXPECT_GE(x, rect.left);
                        EXPECT_LT(x, rect.right);
                        EXPECT_GE(y, rect.top);
                        EXPECT_LT(y, rect.bottom);
                    }
                }
            // Every region's cells are of one colour: the boundaries follow the colours.
            uint32_t colour = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t c = map->GetCell(x, y);
                    if (!(c & 1)) continue;
                    if (!colour) colour = c;
                    ASSERT_EQ(c, colour);
                }
        }
    }
}

} // namespace
} // namespace vectortest
