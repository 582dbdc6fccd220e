// One traced frame written as SWF: background only when nothing was traced, the outline's line
// style, grid cells to twips at k cells a pixel, fill styles of the regions that own them, and
// the tags of a frame in a movie and in a one-frame file, as swfparser reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "io/swf/SWFFrameShapes.h"
#include "render/vector/EdgeChains.h"
#include "render/vector/FillRegions.h"
#include "render/vector/RegionMap.h"
#include "scene/document/Project.h"
#include "tests/io/swf/SwfTestSupport.h"

namespace {

// Hand-made tracer lists: chains of lattice points, regions with their fills.
class FrameLists {
public:
    // Copies the points into vertices it owns and links the chain behind the previous one, so
    // calls build the list in the order WriteVectorFrame will walk it. A side left null has no
    // region there, as for the outlines below, which have none on either side.
    EdgeChain* Chain(std::initializer_list<std::pair<int32_t, int32_t>> points,
                     FillRegion* left = nullptr, FillRegion* right = nullptr) {
        EdgeChain& c = chains_.emplace_back();
        for (auto [x, y] : points) {
            LatticeVertex& v = vertices_.emplace_back();
            v.x = x;
            v.y = y;
            c.points.push_back(&v);
        }
        c.left = left;
        c.right = right;
        // The new chain is reachable only through its predecessor's next pointer; without this
        // link the writer would stop after the first chain.
        if (!chainTail_.empty()) chainTail_.back()->next = &c;
        chainTail_.push_back(&c);
        return &c;
    }
    // A region with no owner given owns itself and so carries its own fill style; one given an
    // owner borrows that region's style and adds none to the count.
    FillRegion* Region(int32_t kind, int32_t styleIndex, FillRegion* owner = nullptr) {
        FillRegion& r = regions_.emplace_back();
        r.kind = kind;
        r.styleIndex = styleIndex;
        r.owner = owner ? owner : &r;
        // The new region is already in the deque here, so its predecessor sits at size minus 2,
        // and the first region has none to link.
        if (!regions_.empty() && regions_.size() > 1) regions_[regions_.size() - 2].next = &r;
        return &r;
    }
    EdgeChain* Chains() { return chainTail_.empty() ? nullptr : chainTail_.front(); }
    FillRegion* Regions() { return regions_.empty() ? nullptr : &regions_.front(); }

private:
    // Deques are needed because chains, regions and callers hold raw pointers to the elements:
    // adding at the end of a deque leaves existing elements where they are, while a growing vector
    // would move them.
    std::deque<LatticeVertex> vertices_;
    std::deque<EdgeChain> chains_;
    std::vector<EdgeChain*> chainTail_;
    std::deque<FillRegion> regions_;
};

class SWFFrameShapesTest : public ::testing::Test {
protected:
    // The writer takes colours and line width from the project that Project::Get hands out, so the
    // values are saved here and put back in TearDown, or one test's settings would leak into the
    // next. Scale 1 makes a grid cell a whole pixel, 20 twips.
    void SetUp() override {
        project_ = Project::Get();
        ASSERT_NE(project_, nullptr);
        saved501_ = {project_->vectorColour501[0], project_->vectorColour501[1],
                     project_->vectorColour501[2]};
        saved503_ = {project_->vectorColour503[0], project_->vectorColour503[1],
                     project_->vectorColour503[2]};
        saved507_ = project_->vector507;
        map_.scale = 1;
    }
    void TearDown() override {
        std::copy(saved501_.begin(), saved501_.end(), project_->vectorColour501);
        std::copy(saved503_.begin(), saved503_.end(), project_->vectorColour503);
        project_->vector507 = saved507_;
    }
    void SetColour(float* c, float r, float g, float b) {
        c[0] = r;
        c[1] = g;
        c[2] = b;
    }
    // Keeps the lines that begin with the prefix, in file order. Records inside a tag are indented
    // by two spaces, so "  line" picks line style definitions while "  style" picks the records
    // that select styles or move the pen.
    static std::vector<std::string> Matching(const std::vector<std::string>& lines,
                                             const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    Project* project_ = nullptr;
    std::array<float, 3> saved501_{}, saved503_{};
    float saved507_ = 1;
    RegionMap map_;
};

TEST_F(SWFFrameShapesTest, NothingTracedIsABackgroundAndAShowFrame) {
    // The three channels reach both clamps and the truncation: 1.2 becomes 255, -0.1 becomes 0,
    // and 0.5 * 255 = 127.5 is cut to 127.
    SetColour(project_->vectorColour503, 1.2f, -0.1f, 0.5f);
    SwfFile f;
    ASSERT_EQ(f.Writer().WriteHeader(&f.File(), 32, 32, 12), 0);
    ASSERT_EQ(WriteVectorFrame(f.Writer(), nullptr, nullptr, nullptr, map_), 0);
    f.Finish();
    EXPECT_EQ(TagNames(f.Lines()),
              (std::vector<std::string>{"SetBackgroundColor", "ShowFrame", "End"}));
    // Entry 0 is the header line, so the first tag is entry 1.
    EXPECT_EQ(f.Lines()[1], "SetBackgroundColor 255 0 127");
}

TEST_F(SWFFrameShapesTest, ConversionsOfColoursWidthsAndCells) {
    const struct {
        float in;
        int32_t byte;
    } colours[] = {{1.2f, 255}, {-0.1f, 0}, {0.5f, 127}, {1.0f, 255}, {0.0f, 0}};
    for (const auto& c : colours)
        EXPECT_EQ(ColourByte(c.in), c.byte) << c.in;
    // A width is 20 twips a pixel held between 1 and 100: 2.5 pixels give 50, 10 pixels would give
    // 200 but stop at 100, and 0.01 pixel, 0.2 twips, is raised to 1, as are zero and negative
    // widths.
    const struct {
        float px;
        int32_t twips;
    } widths[] = {{0, 1}, {10, 100}, {5, 100}, {2.5f, 50}, {0.01f, 1}, {-2, 1}};
    for (const auto& w : widths)
        EXPECT_EQ(OutlineTwips(w.px), w.twips) << w.px;
    // The cell is multiplied by 20 before dividing by k, and the remainder is dropped: 2 * 20 / 3
    // = 13, whereas dividing 20 by 3 first would give 12.
    EXPECT_EQ(CellToTwips(320, 2), 3200);
    EXPECT_EQ(CellToTwips(240, 2), 2400);
    EXPECT_EQ(CellToTwips(1, 3), 6);
    EXPECT_EQ(CellToTwips(2, 3), 13);
}

TEST_F(SWFFrameShapesTest, OutlineShapeCarriesOneLineStyleAndTheConvertedPoints) {
    // With k = 2 the point (330, 240) becomes (3300, 2400). With k = 3, cell 1 becomes 20 / 3 = 6
    // and cell 4 becomes 80 / 3 = 26, so the vertical edge runs from 6 to 26.
    const struct {
        float widthPx;
        int32_t k;
        std::pair<int32_t, int32_t> a, b;
        std::string lineStyle, move, edge;
    } cases[] = {
        {0.0f,
         2,
         {320, 240},
         {330, 240},
         "  line 1 255 0 0",
         "  style move 3200 2400 linestyle 1",
         "  edge horizontal 3300 2400"},
        {10.0f,
         3,
         {1, 1},
         {1, 4},
         "  line 100 255 0 0",
         "  style move 6 6 linestyle 1",
         "  edge vertical 6 26"},
    };
    SetColour(project_->vectorColour501, 1.0f, 0.0f, 0.0f);
    for (const auto& c : cases) {
        project_->vector507 = c.widthPx;
        map_.scale = c.k;
        // Fresh lists for each case, so the chain of the previous case is not linked in front of
        // this one.
        FrameLists lists;
        lists.Chain({c.a, c.b});
        SwfFile f;
        ASSERT_EQ(f.Writer().WriteHeader(&f.File(), 200, 200, 12), 0);
        ASSERT_EQ(WriteVectorFrame(f.Writer(), nullptr, nullptr, lists.Chains(), map_), 0);
        f.Finish();
        const auto& l = f.Lines();
        EXPECT_EQ(Matching(l, "  line"), std::vector<std::string>{c.lineStyle}) << f.Joined();
        // An outline alone must not bring a fill style with it.
        EXPECT_EQ(Matching(l, "  fill"), std::vector<std::string>{});
        // The Part's record order: the line style is selected first, then the pen moves.
        EXPECT_EQ(Matching(l, "  style"),
                  (std::vector<std::string>{"  style linestyle 1",
                                            c.move.substr(0, c.move.find(" linestyle"))}))
            << f.Joined();
        EXPECT_EQ(Matching(l, "  edge"), std::vector<std::string>{c.edge});
    }
}

TEST_F(SWFFrameShapesTest, FillStylesComeFromTheRegionsThatOwnThem) {
    map_.scale = 2;
    FrameLists lists;
    FillRegion* a = lists.Region(0, 1);
    a->colour1[0] = 10, a->colour1[1] = 20, a->colour1[2] = 30;
    lists.Region(0, 0, a); // shares a's fill: no style of its own
    FillRegion* c = lists.Region(1, 2);
    // Centre and radius are in grid cells like the chain points, so at k = 2 each is multiplied by
    // 10. The gradient square reaches 16384 units from its centre, which makes the 16.16 scale 100
    // * 65536 / 16384 = 400.
    c->centreX = 40, c->centreY = 60, c->radius = 10;
    c->colour1[0] = 255, c->colour1[1] = 255, c->colour1[2] = 255;
    c->colour2[0] = 0, c->colour2[1] = 0, c->colour2[2] = 128;
    // Three regions, but the second is owned by the first, so two styles are written.
    EXPECT_EQ(CountFillStyles(lists.Regions()), 2);
    // The two chains close one square: the second starts where the first ends, so no pen move is
    // expected between them. Its left fill is the same as before, which leaves fill1 as the only
    // change to record.
    lists.Chain({{0, 0}, {100, 0}, {100, 100}}, a, nullptr);
    lists.Chain({{100, 100}, {0, 100}, {0, 0}}, a, c);
    SwfFile f;
    ASSERT_EQ(f.Writer().WriteHeader(&f.File(), 200, 200, 12), 0);
    ASSERT_EQ(WriteVectorFrame(f.Writer(), lists.Regions(), lists.Chains(), nullptr, map_), 0);
    f.Finish();
    const auto& l = f.Lines();
    EXPECT_EQ(
        Matching(l, "  fill"),
        (std::vector<std::string>{
            "  fill solid 10 20 30",
            // Radius 100 twips: scale 400 (16.16); centre (400, 600) twips.
            "  fill radial type=18 scale=400,400 translate=400,600 0:255,255,255 255:0,0,128"}))
        << f.Joined();
    EXPECT_EQ(Matching(l, "  line"), std::vector<std::string>{});
    EXPECT_EQ(Matching(l, "  style"),
              (std::vector<std::string>{"  style fill0 1", "  style fill1 2"}))
        << f.Joined();
    EXPECT_EQ(Matching(l, "  edge"),
              (std::vector<std::string>{"  edge horizontal 1000 0", "  edge vertical 1000 1000",
                                        "  edge horizontal 0 1000", "  edge vertical 0 0"}));
    // The bounds come from the points, 100 cells * 10 = 1000 twips, and not from the 200-pixel
    // frame, which would be 4000.
    EXPECT_EQ(Matching(l, "DefineShape2"),
              std::vector<std::string>{"DefineShape2 id=1 bounds=0,1000,0,1000"});
}

TEST_F(SWFFrameShapesTest, FillsBelowOutlinesEachRemovedAtItsDepth) {
    FrameLists lists;
    FillRegion* a = lists.Region(0, 1);
    lists.Chain({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, a, nullptr);
    FrameLists outlines;
    outlines.Chain({{2, 2}, {8, 8}});
    // One pass checks a one-frame file, where the shapes stay in place, and the other a movie,
    // where each frame's shapes leave after it is shown.
    for (int frames : {1, 2}) {
        SwfFile f;
        ASSERT_EQ(f.Writer().WriteHeader(&f.File(), 20, 20, 12), 0);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(WriteVectorFrame(f.Writer(), lists.Regions(), lists.Chains(),
                                       outlines.Chains(), map_),
                      0);
            // WriteVectorFrame ends with ShowFrame and leaves removal to the caller. In a movie it
            // must follow each frame, because the next frame places its shapes on the same two
            // depths.
            if (frames > 1) {
                ASSERT_EQ(f.Writer().RemoveFrameShapes(), 0);
            }
        }
        f.Finish();
        std::vector<std::string> expected;
        for (int i = 0; i < frames; ++i) {
            // The outline is defined before the fills and takes the odd id, yet stands at depth 2,
            // above the fills at depth 1. Ids run on after a removal: the second frame uses 3 and
            // 4.
            const std::string outline = std::to_string(2 * i + 1), fill = std::to_string(2 * i + 2);
            for (const std::string& s :
                 {std::string("SetBackgroundColor"), std::string("DefineShape2"),
                  "PlaceObject2 depth=2 id=" + outline + " move=0", std::string("DefineShape2"),
                  "PlaceObject2 depth=1 id=" + fill + " move=0", std::string("ShowFrame")})
                expected.push_back(s);
            if (frames > 1) {
                expected.push_back("RemoveObject id=" + outline + " depth=2");
                expected.push_back("RemoveObject id=" + fill + " depth=1");
            }
        }
        expected.push_back("End");
        std::vector<std::string> got;
        // The header and the indented records are dropped, and background and shape tags are cut
        // to their names, since only the order, ids and depths of the tags matter here.
        for (const std::string& l : f.Lines())
            if (!l.empty() && l[0] != ' ' && l.rfind("header", 0) != 0)
                got.push_back(l.rfind("SetBackground", 0) == 0 || l.rfind("DefineShape2", 0) == 0
                                  ? l.substr(0, l.find(' '))
                                  : l);
        EXPECT_EQ(got, expected) << f.Joined();
    }
}

} // namespace
