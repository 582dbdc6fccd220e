// The paint brushes and the eyedropper with the real program's brush and colour palettes, and
// the undo levels of a paint stroke, a snap toggle and an oval mask drag; the oval's rubber band
// drawn and erased in a model view.
#include <algorithm>
#include <cstring>
#include <vector>

#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/colour/ColorPalette.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/sculpt/MaskTools.h"
#include "tools/sculpt/PaintBrushes.h"
#include "tools/sculpt/SculptTools.h"
#include "tools/sculpt/SnapsTool.h"

namespace viewtest {
namespace {

// Runs the paint brushes, eyedropper, snap tool and oval mask on small meshes and the document's
// sphere, and compares colours, snap points or screen pixels before and after. The fixture fixes
// the brush to a noiseless cone of size 30 at full strength, so the result at a dab's centre can
// be worked out by hand. Dab sends one press, one drag and one release, and Colours and At read
// the mesh afterwards. The undo tests work on the sphere and start from an undo ring reset in
// SetUp.
class PaintToolsTest : public ModelViewTest {
protected:
    void SetUp() override {
        RegisterBrushPalette();
        RegisterColorPalette();
        RegisterSculptTools();
        ModelViewTest::SetUp();
        brushes = BrushPalette::Get();
        colours = ColorPalette::Get();
        ASSERT_TRUE(brushes && colours);
        brushes->brush->SetPreset(1); // cone: 1 at the centre, 0 at the rim
        brushes->brush->noise = 0.0f;
        brushes->size = 30.0f;
        brushes->spacing = 1.0f;
        brushes->strength = 1.0f;
        // The undo tests work on the document's own mesh.
        if (!sphere->FindKeyFrameAt(0.0f)) {
            ASSERT_EQ(sphere->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        }
        // Reset after the keyframe is set, so that setting it does not count among the levels the
        // tests compare.
        ASSERT_EQ(UndoReset(), 0);
    }
    void TearDown() override {
        ModelViewTest::TearDown();
        // Clears both makers after the base teardown, so that a later test in the same process
        // does not pick up these palettes.
        RegisterPaletteMaker(PaletteSlot::kBrush, nullptr);
        RegisterPaletteMaker(PaletteSlot::kColour, nullptr);
    }
    Mesh* Grid() {
        Mesh* g = geomtest::MakeFlatGrid(20, 10);
        EXPECT_NE(g, nullptr);
        if (g) EXPECT_EQ(g->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        return g;
    }
    static MeshVertex* At(Object* o, float x, float y) {
        // Compares the object's own coordinates exactly, which suits the whole-number positions
        // asked for here; no match gives null.
        for (MeshVertex* v = o->vertices; v; v = v->next)
            if (v->position.x == x && v->position.y == y) return v;
        return nullptr;
    }
    static std::vector<uint32_t> Colours(Object* o) {
        std::vector<uint32_t> out;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            out.push_back(v->colour);
        return out;
    }
    // Press at (x0, 0), one accepted drag (one dab) at (x, 0), release.
    void Dab(Tool& tool, Object* mesh, float x, float x0 = -1000) {
        ToolContext c;
        c.object = mesh;
        c.viewMatrix.SetIdentity();
        c.hasTimes = 1;
        // -1000 stands for no separate press point: the press then falls on x itself.
        c.currentPlanePoint = {x0 == -1000 ? x : x0, 0, 0};
        c.currentTime = 1.0f;
        (void)tool.MouseDown(&c);
        c.currentPlanePoint = {x, 0, 0};
        c.currentTime = 1.5f;
        (void)tool.MouseDrag(&c);
        c.currentTime = 1.6f;
        (void)tool.MouseUp(&c);
    }
    // Each channel (t x target + (256 - t) x colour) >> 8, one at a time.
    static uint32_t Blend(uint32_t colour, uint32_t target, uint32_t t) {
        // The mask byte comes from the old colour. The weights add up to 256, so the shift by 8
        // brings the sum back into a byte: at t = 200, 0xA0 over 0x10 is (160 x 200 + 16 x 56) >>
        // 8 = 128.
        uint32_t out = colour & 0xFF000000u;
        for (int s = 0; s <= 16; s += 8)
            out |= ((((target >> s) & 0xFF) * t + ((colour >> s) & 0xFF) * (256 - t)) >> 8) << s;
        return out;
    }

    BrushPalette* brushes = nullptr;
    ColorPalette* colours = nullptr;
};

TEST_F(PaintToolsTest, PaintAndEraserBlendTheVertexUnderTheDab) {
    auto* paint = dynamic_cast<PaintBrushPaint*>(Tool::FindTool("paPA"_4cc));
    auto* eraser = dynamic_cast<PaintBrushEraser*>(Tool::FindTool("paER"_4cc));
    ASSERT_TRUE(paint && eraser);
    struct Case {
        const char* what;
        Tool* tool;
        uint32_t paintColour, colour, objectColour;
        uint32_t want;
    };
    // The paint and object colours differ in each row, so a tool that took the wrong one would
    // miss the wanted word. In the half-masked row red is (0xA0 + 0x10) x 128 >> 8 = 0x58.
    const Case cases[] = {
        {"mask 0 never changes", paint, 0x00A0B0C0, 0x00102030, 0x00445566, 0x00102030},
        {"free at strength 1: the paint colour", paint, 0x00A0B0C0, 0xFF102030, 0x00445566,
         0xFFA0B0C0},
        {"the eraser: the object colour", eraser, 0x00A0B0C0, 0xFF102030, 0x77445566,
         0xFF445566},
        {"mask 128: (T + C) x 128 >> 8", paint, 0x00A0B0C0, 0x80102030, 0x00445566,
         0x80586878},
        {"a paint colour's top byte is not painted", paint, 0xFFA0B0C0, 0xC8102030, 0x00445566,
         Blend(0xC8102030, 0x00A0B0C0, 200)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Mesh* mesh = Grid();
        mesh->colour = k.objectColour;
        colours->SetColor(k.paintColour);
        MeshVertex* v = At(mesh, 0, 0);
        ASSERT_NE(v, nullptr);
        v->colour = k.colour;
        Dab(*k.tool, mesh, 0);
        EXPECT_EQ(v->colour, k.want);
        // Every vertex keeps its mask byte; those beyond the brush keep their colour.
        for (MeshVertex* w = mesh->vertices; w; w = w->next) {
            if (w == v) continue;
            EXPECT_EQ(w->colour >> 24, 0xFFu);
            // A vertex 30 or more away along either axis is at least the brush size from the
            // centre, so it must keep the grid's grey; nearer ones, such as (20, 20), are checked
            // for the mask byte alone.
            if (std::abs(w->position.x) >= 30 || std::abs(w->position.y) >= 30)
                EXPECT_EQ(w->colour, 0xFF808080u);
        }
    }
}

TEST_F(PaintToolsTest, TheSmootherBlendsTowardTheRingAndKeepsALoneVertex) {
    auto* smoother = dynamic_cast<PaintBrushSmoother*>(Tool::FindTool("paSM"_4cc));
    ASSERT_NE(smoother, nullptr);
    // Equal neighbours: nothing changes.
    Mesh* even = Grid();
    const std::vector<uint32_t> evenBefore = Colours(even);
    Dab(*smoother, even, 0);
    EXPECT_EQ(Colours(even), evenBefore);
    // A pattern smoothed with strength 1 and with strength -1 comes out the same, and changes.
    std::vector<std::vector<uint32_t>> results;
    for (float strength : {1.0f, -1.0f}) {
        Mesh* m = Grid();
        uint32_t k = 1;
        // k starts at 1 for both strengths, so the two meshes get the same varied colours; the
        // unsigned product wraps by definition. Bits 8 to 31 of k become the colour, and the top
        // byte is 0xFF so that no vertex is masked.
        for (MeshVertex* v = m->vertices; v; v = v->next, k = k * 1103515245u + 12345u)
            v->colour = 0xFF000000u | (k >> 8 & 0xFFFFFFu);
        const std::vector<uint32_t> before = Colours(m);
        brushes->strength = strength;
        Dab(*smoother, m, 0);
        results.push_back(Colours(m));
        EXPECT_NE(results.back(), before);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(results.back()[i] >> 24, 0xFFu);
    }
    EXPECT_EQ(results[0], results[1]);
    // A vertex of no face under the dab keeps its colour.
    brushes->strength = 1.0f;
    // The fourth vertex lies inside the triangle at the dab's centre, where the brush is
    // strongest, but no face uses it, so it has no neighbours to take a colour from.
    Mesh* lone = geomtest::MakeMesh({{-20, -20, 0}, {20, -20, 0}, {0, 20, 0}, {0, 0, 0}},
                                    {{0, 1, 2}});
    ASSERT_NE(lone, nullptr);
    ASSERT_EQ(lone->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    MeshVertex* alone = At(lone, 0, 0);
    ASSERT_NE(alone, nullptr);
    alone->colour = 0xFF0A0B0C;
    Dab(*smoother, lone, 0);
    EXPECT_EQ(alone->colour, 0xFF0A0B0Cu);
}

TEST_F(PaintToolsTest, OneStrokeIsOneUndoLevelOfColours) {
    auto* paint = dynamic_cast<PaintBrushPaint*>(Tool::FindTool("paPA"_4cc));
    ASSERT_NE(paint, nullptr);
    Mesh* mesh = sphere;
    const std::vector<uint32_t> before = Colours(mesh);
    colours->SetColor(0x000000FF);
    const int32_t level = UndoGetRing().current;
    // The press is at -40 and the drag goes to 40; together with the release they must move the
    // ring on by one level.
    Dab(*paint, mesh, 40, -40);
    EXPECT_NE(Colours(mesh), before);
    EXPECT_EQ(UndoGetRing().current, level + 1);
    const std::vector<uint32_t> painted = Colours(mesh);
    ASSERT_EQ(Undo(), 0);
    Drain();
    EXPECT_EQ(Colours(mesh), before);
    ASSERT_EQ(Redo(), 0);
    Drain();
    EXPECT_EQ(Colours(mesh), painted);
}

TEST_F(PaintToolsTest, TheEyedropperTakesTheWholeWordOfTheFacesFirstCorner) {
    auto* dropper = dynamic_cast<PaintEyedropper*>(Tool::FindTool("paEY"_4cc));
    ASSERT_NE(dropper, nullptr);
    Mesh* tri = geomtest::MakeMesh({{0, 0, 0}, {30, 0, 0}, {0, 30, 0}}, {{0, 1, 2}});
    ASSERT_NE(tri, nullptr);
    tri->vertices->colour = 0xFFFFFFFFu;
    tri->vertices->next->colour = 0xFF112233u;
    colours->SetColor(0x00010203);
    ToolContext c;
    c.object = tri;
    c.viewMatrix.SetIdentity();
    // The point is inside the face, as 25 + 2 is below 30. The second corner is about 5.4 away and
    // the first about 25, so a pick by distance would give 0xFF112233 instead of white.
    c.currentPlanePoint = {25, 2, 0}; // nearest the second corner
    EXPECT_EQ(dropper->MouseDrag(&c), 0);
    EXPECT_EQ(colours->GetColor(), 0xFFFFFFFFu);
    // A new corner colour makes a pick by MouseStill visible; without the change both outcomes
    // would read white.
    tri->vertices->colour = 0x40123456u;
    EXPECT_EQ(dropper->MouseStill(&c), 0);
    EXPECT_EQ(colours->GetColor(), 0xFFFFFFFFu) << "held still, nothing is picked";
    (void)dropper->MouseDrag(&c);
    EXPECT_EQ(colours->GetColor(), 0x40123456u);
    // Over an object without faces the colour stays.
    Mesh* bare = geomtest::MakeMesh({{0, 0, 0}}, {});
    c.object = bare;
    (void)dropper->MouseDrag(&c);
    EXPECT_EQ(colours->GetColor(), 0x40123456u);
    // A BioSphere and a Wax without a keyframe are taken; the dropper asks for none.
    BioSphere* blob = BioSphere::Create();
    Wax* wax = Wax::CreateDefault();
    ASSERT_TRUE(blob && wax);
    EXPECT_EQ(dropper->AcceptsObject(blob), 1);
    EXPECT_EQ(dropper->AcceptsObject(wax), 1);
    EXPECT_EQ(dropper->NeedsKeyFrame(), 0);
    delete blob;
    delete wax;
}

TEST_F(PaintToolsTest, SnapTogglesAndOvalMasksAreUndoneExactly) {
    auto* snaps = dynamic_cast<SnapsTool*>(Tool::FindTool("snSN"_4cc));
    auto* oval = dynamic_cast<MaskOvalMask*>(Tool::FindTool("maMO"_4cc));
    ASSERT_TRUE(snaps && oval);
    Mesh* mesh = sphere;
    ToolContext c;
    c.object = mesh;
    c.viewMatrix.SetIdentity();
    c.viewSize = {400, 400};
    auto click = [&](float x, float y) {
        // The same place in two systems: pixels from the top left with y down, and plane units
        // from the centre with y up. In this 400 x 400 view (31, 1) is pixel (231, 199).
        c.currentPoint = {x + 200, 200 - y};
        c.currentPlanePoint = {x, y, 0};
        return snaps->MouseDown(&c);
    };
    // The entries (vertex, flags) in vertex order: reading the list back builds it descending.
    auto list = [&] {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (ListNode* n = mesh->snapPoints; n; n = n->next) {
            int32_t index = 0;
            // Counts the steps to the entry's vertex. The walk ends on a match alone, so each
            // entry must point into this mesh.
            for (MeshVertex* v = mesh->vertices; v != n->item; v = v->next)
                ++index;
            out.emplace_back(index, n->value);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // The three points must meet three different vertices: a second click on a snapped vertex
    // would remove it, and the size would not be 3.
    ASSERT_EQ(click(31, 1), int32_t(0x80000001));
    ASSERT_EQ(click(-29, 41), int32_t(0x80000001));
    ASSERT_EQ(click(59, -1), int32_t(0x80000001));
    const auto three = list();
    ASSERT_EQ(three.size(), 3u);
    // A click on the second one's vertex removes it.
    const OSIVector3 second = MatrixTransformPoint(c.viewMatrix, static_cast<MeshVertex*>(
                                                                     mesh->snapPoints->next->item)
                                                                     ->position);
    ASSERT_EQ(click(second.x, second.y), int32_t(0x80000001));
    const auto two = list();
    ASSERT_EQ(two.size(), 2u);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(list(), three);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(list(), two);

    // An oval mask drag, then its undo: every mask byte back.
    uint32_t k = 7;
    // Varies the mask bytes from vertex to vertex and leaves the colours alone; with one shared
    // value, an undo that wrote a constant would pass too.
    for (MeshVertex* v = mesh->vertices; v; v = v->next, k = k * 69069u + 1u)
        v->colour = (k & 0xFF000000u) | (v->colour & 0x00FFFFFFu);
    auto masks = [&] {
        std::vector<uint32_t> out;
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            out.push_back(v->colour >> 24);
        return out;
    };
    const std::vector<uint32_t> before = masks();
    c.currentPlanePoint = {-50, -30, 0};
    (void)oval->MouseDown(&c);
    oval->endPoint = {60, 40, 0}; // no window in this record: the drag's end set here
    EXPECT_EQ(oval->MouseUp(&c), int32_t(0x80000001));
    EXPECT_NE(masks(), before);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(masks(), before);
}

TEST_F(PaintToolsTest, TheOvalBandDrawnAndErasedLeavesTheViewAsItWas) {
    view->DrawNow(1);
    Paint();
    OSIWindow* drawing = view->GetView();
    ASSERT_NE(drawing, nullptr);
    const OSIRect frame = drawing->GetFrameRect();
    auto capture = [&] {
        std::vector<uint32_t> px;
        for (int y = frame.top; y < frame.bottom; ++y)
            for (int x = frame.left; x < frame.right; ++x)
                px.push_back(HostScreen().At(x, y));
        return px;
    };
    const std::vector<uint32_t> before = capture();
    auto* oval = dynamic_cast<MaskOvalMask*>(Tool::FindTool("maMO"_4cc));
    ASSERT_NE(oval, nullptr);
    ToolContext c;
    c.window = view;
    c.object = sphere;
    c.viewMatrix.SetIdentity();
    c.currentPoint = {150, 120};
    (void)oval->MouseDown(&c);
    int changed = 0;
    // From the press at (150, 120) the points lie down right, down left and up right, so the band
    // turns over both axes between drags.
    for (const OSIVector2& p : {OSIVector2{220, 200}, OSIVector2{120, 260}, OSIVector2{260, 90}}) {
        c.currentPoint = p;
        (void)oval->MouseDrag(&c);
        Paint();
        // Compares with the view before the press; a drag that leaves no band on the screen adds
        // 0.
        changed += capture() != before;
    }
    EXPECT_EQ(changed, 3) << "each band shows";
    drawing->BeginDraw();
    // Drawing the same band a second time takes it away. The final comparison also covers the two
    // earlier bands, which the drags after them must have erased. No release is sent, since that
    // would write the masks.
    oval->DrawArea(drawing, oval->band); // the last band erased
    drawing->EndDraw();
    Paint();
    EXPECT_EQ(capture(), before);
}

} // namespace
} // namespace viewtest
