// The mask brushes' rules and the whole-mesh and area mask tools on small meshes.
#include <gtest/gtest.h>

#include <vector>

#include "scene/object/MeshRecords.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/sculpt/MaskBrushes.h"
#include "tools/sculpt/MaskTools.h"

namespace {

// A weight is the top byte of a vertex's colour: 0 is fully masked and 255 fully free. The tests
// set weights in list order, run a tool and read them back.
class MaskToolsTest : public geomtest::GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        saved_ = OSIProgramFolder();
        OSISetProgramFolder(BuildDir() + "/Quelvaris"); // the tools' pictures and names
    }
    void TearDown() override {
        // The program folder is state shared by the whole process, so the old value goes back
        // before the base fixture ends.
        OSISetProgramFolder(saved_);
        GeometryTest::TearDown();
    }
    // Needs at least one weight per vertex, as the index is not checked. The low three bytes get a
    // fixed pattern, which Weights() uses to notice a tool that disturbs the colour.
    static void SetWeights(Object* o, const std::vector<uint32_t>& weights) {
        size_t i = 0;
        for (MeshVertex* v = o->vertices; v; v = v->next, ++i)
            v->colour = (weights[i] << 24) | 0x123456u;
    }
    static std::vector<uint32_t> Weights(Object* o) {
        std::vector<uint32_t> out;
        for (MeshVertex* v = o->vertices; v; v = v->next) {
            EXPECT_EQ(v->colour & 0xFFFFFFu, 0x123456u) << "the colour bytes stay";
            out.push_back(v->colour >> 24);
        }
        return out;
    }
    ToolContext Context(Object* o) {
        ToolContext c;
        c.object = o;
        c.viewMatrix.SetIdentity();
        return c;
    }

private:
    std::string saved_;
};

TEST_F(MaskToolsTest, BrushRules) {
    struct Case {
        uint32_t a;
        int32_t k;
        uint32_t masked, freed;
    };
    // The strength k is in 256ths and results are rounded down. Masking 255 at 128 gives 255 * 128
    // / 256 = 127. Freeing 0 at 1 gives 255 / 256, so 0, and at 2 it gives 1. At 256 the end value
    // is reached exactly, and 0 changes nothing.
    for (const Case& c : {Case{255, 128, 127, 255}, Case{0, 128, 0, 127}, Case{0, 1, 0, 0},
                          Case{0, 2, 0, 1}, Case{200, 256, 0, 255}, Case{77, 0, 77, 77}}) {
        EXPECT_EQ(MaskTowardMasked(c.a, c.k), c.masked) << c.a << " " << c.k;
        EXPECT_EQ(MaskTowardFree(c.a, c.k), c.freed) << c.a << " " << c.k;
    }
    Object* tri = geomtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ASSERT_NE(tri, nullptr);
    MaskBrushMask mask;
    MaskBrushUnMask unmask;
    MaskBrushSmooth smooth;
    // The mask and unmask brushes work from the weight and the strength alone, so no vertex is
    // needed here. A negative strength turns each into the other: masking at -1 frees 20 to 255.
    EXPECT_EQ(mask.NewWeight(nullptr, 200, 1.0f), 0u);
    EXPECT_EQ(mask.NewWeight(nullptr, 20, -1.0f), 255u);
    EXPECT_EQ(unmask.NewWeight(nullptr, 0, 0.5f), 127u);
    EXPECT_EQ(unmask.NewWeight(nullptr, 255, -0.5f), 127u);
    SetWeights(tri, {255, 0, 0});
    // Both neighbours of the first vertex are at 0, so full strength gives 0 and half gives 127.
    // At 0.001 the result is 254.745, cut to 254, so even a very weak stroke moves the weight.
    EXPECT_EQ(smooth.NewWeight(tri->vertices, 255, 1.0f), 0u);
    EXPECT_EQ(smooth.NewWeight(tri->vertices, 255, 0.5f), 127u);
    EXPECT_EQ(smooth.NewWeight(tri->vertices, 255, 0.001f), 254u);
}

TEST_F(MaskToolsTest, SmoothMaskSeesTheWeightsAlreadySmoothed) {
    Object* tri = geomtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ASSERT_NE(tri, nullptr);
    MaskSmoothMask tool;
    ToolContext c = Context(tri);
    SetWeights(tri, {0, 0, 255});
    EXPECT_EQ(tool.MouseDown(&c), int32_t(0x80000001));
    // Each vertex takes the mean of its two neighbours in list order, in place: (0 + 255) / 2 =
    // 127, then (127 + 255) / 2 = 191, then (127 + 191) / 2 = 159. Working from the old weights
    // would give 127, 127, 0.
    EXPECT_EQ(Weights(tri), (std::vector<uint32_t>{127, 191, 159}));
    SetWeights(tri, {255, 0, 0});
    (void)tool.MouseDown(&c);
    EXPECT_EQ(Weights(tri), (std::vector<uint32_t>{0, 0, 0}));
}

TEST_F(MaskToolsTest, WholeMeshTools) {
    Object* o = geomtest::Octahedron();
    ASSERT_NE(o, nullptr);
    ToolContext c = Context(o);
    SetWeights(o, {0, 255, 100, 7, 250, 128});
    MaskInvertMask invert;
    (void)invert.MouseDown(&c);
    // Inverting is 255 minus the weight, so 100 becomes 155, and a second run restores every value
    // without loss.
    EXPECT_EQ(Weights(o), (std::vector<uint32_t>{255, 0, 155, 248, 5, 127}));
    (void)invert.MouseDown(&c);
    EXPECT_EQ(Weights(o), (std::vector<uint32_t>{0, 255, 100, 7, 250, 128}));
    MaskAllMask all;
    (void)all.MouseDown(&c);
    EXPECT_EQ(Weights(o), std::vector<uint32_t>(6, 0));
    MaskAllUnMask none;
    (void)none.MouseDown(&c);
    EXPECT_EQ(Weights(o), std::vector<uint32_t>(6, 255));
    // The press does the whole job for these tools, so drag and release report nothing done.
    EXPECT_EQ(all.MouseDrag(&c), 0);
    EXPECT_EQ(all.MouseUp(&c), 0);
}

TEST_F(MaskToolsTest, TheRectangleTakesItsEdgesWhicheverWayItWasDragged) {
    // Vertices at x = 0..4 on a row, y = 0.
    Object* o = geomtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 5}},
                                   {{0, 1, 2}, {2, 3, 4}});
    ASSERT_NE(o, nullptr);
    MaskRectMask mask;
    ToolContext c = Context(o);
    SetWeights(o, {255, 255, 255, 255, 255});
    // Pressed at the upper right and released at the lower left, so the corners have to be sorted
    // before the test. Vertices at x = 1 and x = 3 lie on the edges and count as inside.
    c.currentPlanePoint = {3, 1, 0};
    (void)mask.MouseDown(&c);
    c.currentPlanePoint = {1, 0, 0};
    (void)mask.MouseDrag(&c); // no window: the band and end point stay
    mask.endPoint = {1, 0, 0};
    EXPECT_EQ(mask.MouseUp(&c), int32_t(0x80000001));
    EXPECT_EQ(Weights(o), (std::vector<uint32_t>{255, 0, 0, 0, 255}));
    MaskRectUnMask unmask;
    c.currentPlanePoint = {4, 0, 0};
    (void)unmask.MouseDown(&c); // a click: only a vertex exactly there
    (void)unmask.MouseUp(&c);
    SetWeights(o, {0, 0, 0, 0, 0});
    (void)unmask.MouseDown(&c);
    (void)unmask.MouseUp(&c);
    // The click makes a rectangle of no size at x = 4, which still holds the vertex on it because
    // the edges are inclusive. That vertex has z = 5 while the click has 0, so depth plays no
    // part.
    EXPECT_EQ(Weights(o), (std::vector<uint32_t>{0, 0, 0, 0, 255}));
}

} // namespace
