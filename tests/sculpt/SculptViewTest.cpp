// Sculpting in a model view of the real program: the brush palette made at start-up with the
// stock brushes and shown in the Tools workspace, a spheric stroke dragged across the stock
// sphere (saved before and after as PNG for a look), masked and untouched vertices left alone,
// one undo restoring the mesh exactly, and the palette's place saved with the document.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/camview/CameraWindow.h"
#include "app/prefs/Preferences.h"
#include "palettes/brush/Brush.h"
#include "scene/camera/Camera.h"
#include "palettes/brush/BrushPalette.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "platform/windows/OSIScreen.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/fixtures/GoldenImage.h"
#include "tools/sculpt/SculptTools.h"

namespace viewtest {
namespace {

rescomp::Picture Capture(OSIWindow* w) {
    const OSIRect f = w->GetFrameRect();
    rescomp::Picture p{f.right - f.left, f.bottom - f.top, {}};
    for (int y = f.top; y < f.bottom; ++y)
        for (int x = f.left; x < f.right; ++x)
            p.pixels.push_back(HostScreen().At(x, y) | 0xFF000000u);
    return p;
}

class SculptViewTest : public ModelViewTest {
protected:
    void SetUp() override {
        RegisterBrushPalette();
        RegisterSculptTools();
        ModelViewTest::SetUp();
        if (!sphere->FindKeyFrameAt(0.0f)) {
            ASSERT_EQ(sphere->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        }
        palette = BrushPalette::Get();
        ASSERT_NE(palette, nullptr);
        tools->currentTool = Tool::FindTool("toSP"_4cc);
        ASSERT_NE(tools->currentTool, nullptr);
        Drain();
    }
    void TearDown() override {
        ModelViewTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kBrush, nullptr);
    }
    std::vector<OSIVector3> Positions() const {
        std::vector<OSIVector3> out;
        for (MeshVertex* v = sphere->vertices; v; v = v->next)
            out.push_back(v->position);
        return out;
    }
    static bool Same(const OSIVector3& a, const OSIVector3& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    // A drag across the middle of the view, 40 pixels a step, 0.1 s apart.
    void Stroke() {
        const OSIRect area = view->ViewArea();
        const int v = (area.bottom - area.top) / 2;
        Mouse(kOSIMouseDown, 140, v);
        for (int h = 160; h <= 260; h += 20)
            Mouse(kOSIMouseDragged, h, v);
        Mouse(kOSIMouseUp, 260, v);
    }

    BrushPalette* palette = nullptr;
};

TEST_F(SculptViewTest, TheBrushPaletteStartsWithTheStockBrushesInTheToolsWorkspace) {
    EXPECT_EQ(Brush::Count(), Brush::kStockCount);
    EXPECT_EQ(palette->brush, Brush::FirstBrush());
    EXPECT_EQ(palette->strength, 1.0f);
    EXPECT_EQ(palette->size, 50.0f);
    EXPECT_EQ(palette->spacing, 1.0f);
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_EQ(BasePalette::FindPalette("BRSH"_4cc), palette);
    palette->DrawNow();
    Paint();
    golden::SavePng(Capture(palette), BuildDir() + "/tests/brush-palette.png");
    // The Composer shows no brush palette.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kComposer));
    EXPECT_FALSE(palette->IsVisible());
}

TEST_F(SculptViewTest, ASphericStrokeMovesTheSphereAndOneUndoRestoresIt) {
    view->DrawNow(1);
    Paint();
    const rescomp::Picture before = Capture(view);
    golden::SavePng(before, BuildDir() + "/tests/sculpt-before.png");
    const std::vector<OSIVector3> start = Positions();
    palette->size = 40.0f;
    Stroke();
    const OSIMatrix m = view->toolContext.viewMatrix;
    const std::vector<OSIVector3> after = Positions();
    ASSERT_EQ(after.size(), start.size());
    int moved = 0;
    size_t i = 0;
    for (MeshVertex* v = sphere->vertices; v; v = v->next, ++i) {
        if (Same(after[i], start[i])) continue;
        ++moved;
        // Each accepted event lays one dab (spacing 1): at most 10 view units a dab.
        const OSIVector3 a = MatrixTransformPoint(m, start[i]),
                         b = MatrixTransformPoint(m, after[i]);
        EXPECT_LE(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z), 10.0f * 6 + 1e-3);
    }
    EXPECT_GT(moved, 10);
    EXPECT_LT(moved, int(start.size()) / 2) << "vertices far from the stroke stay bit-identical";
    view->DrawNow(1);
    Paint();
    const rescomp::Picture sculpted = Capture(view);
    golden::SavePng(sculpted, BuildDir() + "/tests/sculpt-after.png");
    EXPECT_GT(golden::CountDiffering(before, sculpted, 8), 50);
    // One undo level for the whole stroke: the mesh comes back byte for byte.
    ASSERT_EQ(Undo(), 0);
    Drain();
    const std::vector<OSIVector3> undone = Positions();
    for (size_t k = 0; k < start.size(); ++k)
        ASSERT_TRUE(Same(undone[k], start[k])) << k;
    // A masked vertex (weight 0 for moving) never moves, though its neighbours do.
    std::vector<MeshVertex*> masked;
    i = 0;
    for (MeshVertex* v = sphere->vertices; v; v = v->next, ++i)
        if (!Same(after[i], start[i]) && i % 2 == 0) {
            v->colour &= 0x00FFFFFFu;
            masked.push_back(v);
        }
    ASSERT_FALSE(masked.empty());
    Stroke();
    i = 0;
    int freeMoved = 0;
    for (MeshVertex* v = sphere->vertices; v; v = v->next, ++i) {
        if ((v->colour >> 24) == 0)
            EXPECT_TRUE(Same(v->position, start[i])) << i;
        else
            freeMoved += !Same(v->position, start[i]);
    }
    EXPECT_GT(freeMoved, 5);
}

// ---- The radial dab worked out from the definitions, apart from the kernels ----

// The vertices' view positions through m, in list order.
std::vector<OSIVector3> InView(Mesh* mesh, const OSIMatrix& m) {
    std::vector<OSIVector3> out;
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        out.push_back(MatrixTransformPoint(m, v->position));
    return out;
}

double Dot(const OSIVector3& a, const OSIVector3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
OSIVector3 Minus(const OSIVector3& a, const OSIVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// What one spheric dab at view point (x, y) is made of, from the positions s (list order).
struct RadialDab {
    OSIVector3 centre{}, point{}, d{};
    bool hit = false;
};

RadialDab WorkOutDab(Mesh* mesh, const std::vector<OSIVector3>& s, double x, double y) {
    std::map<const MeshVertex*, size_t> order;
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        order.emplace(v, order.size());
    auto at = [&](const MeshVertex* v) { return s[order.at(v)]; };
    RadialDab dab;
    OSIVector3 lo = s[0], hi = s[0];
    for (const OSIVector3& p : s) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    dab.centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    // The front-most face whose projection holds (x, y), and the point of it there.
    double bestZ = -1e30;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        const OSIVector3 a = at(f->corner[0].vertex), b = at(f->corner[1].vertex),
                         c = at(f->corner[2].vertex);
        const double det = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
        if (det == 0) continue;
        const double u = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / det;
        const double v = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
        if (u < 0 || v < 0 || u + v > 1) continue;
        const double z = a.z + u * (b.z - a.z) + v * (c.z - a.z);
        if (z <= bestZ) continue;
        bestZ = z;
        dab.point = {float(a.x + u * (b.x - a.x) + v * (c.x - a.x)),
                     float(a.y + u * (b.y - a.y) + v * (c.y - a.y)), float(z)};
        dab.hit = true;
    }
    const OSIVector3 d = Minus(dab.point, dab.centre);
    const double length = std::sqrt(Dot(d, d));
    dab.d = {float(d.x / length), float(d.y / length), float(d.z / length)};
    return dab;
}

// The weight of a round brush of radius `size` (no tilt, no noise, two-sided depth) at s.
double WeightAt(const Brush& brush, float size, float strength, const RadialDab& dab,
                const OSIVector3& s) {
    const OSIVector3 k = Minus(s, dab.point);
    const double z = Dot(k, dab.d);
    const double across2 = std::max(0.0, Dot(k, k) - z * z);
    if (std::sqrt(across2) > size * 1.4143 || std::fabs(z) > size) return 0;
    const double w = brush.ProfileValue(float(std::sqrt(across2) / size)) *
                     (1.0 - std::fabs(z) / size) * strength;
    return std::clamp(w, -1.0, 1.0);
}

TEST_F(SculptViewTest, OneDabMovesTenViewUnitsTimesTheWeightAtAnyZoom) {
    ASSERT_EQ(palette->size, 50.0f);
    ASSERT_EQ(palette->strength, 1.0f);
    ASSERT_EQ(palette->brush->noise, 0.0f);
    const std::vector<OSIVector3> start = Positions();
    const OSIRect area = view->ViewArea();
    const int w = area.right - area.left, h = area.bottom - area.top;
    // The first zoom, then twice as near: the same 10 view units are half the distance on the
    // object.
    for (int32_t preset : {4, 6}) {
        size_t i = 0;
        for (MeshVertex* v = sphere->vertices; v; v = v->next)
            v->position = start[i++];
        view->SetZoomPreset(preset);
        OSIMatrix m;
        view->GetViewMatrix(m);
        const float zoom = preset == 4 ? 1.0f : 2.0f;
        ASSERT_EQ(m.m[0], zoom);
        const std::vector<OSIVector3> before = InView(sphere, m);
        // A press 30 pixels left of the middle, held for one accepted still event.
        const int ph = w / 2 - 30, pv = h / 2 - 10;
        const double x = (2.0 * ph - w) * 200.0 / std::min(w, h),
                     y = (h - 2.0 * pv) * 200.0 / std::min(w, h);
        const RadialDab dab = WorkOutDab(sphere, before, x, y);
        ASSERT_TRUE(dab.hit);
        Mouse(kOSIMouseDown, ph, pv);
        Mouse(kOSIMouseHeld, ph, pv);
        Mouse(kOSIMouseUp, ph, pv);
        const std::vector<OSIVector3> after = InView(sphere, m);
        double most = 0;
        int moved = 0;
        i = 0;
        for (MeshVertex* v = sphere->vertices; v; v = v->next, ++i) {
            const double wt =
                WeightAt(*palette->brush, palette->size, palette->strength, dab, before[i]);
            for (int a = 0; a < 3; ++a) {
                const double want = (&before[i].x)[a] - 10.0 * wt * (&dab.d.x)[a];
                ASSERT_NEAR((&after[i].x)[a], want, 2e-3) << "vertex " << i << " axis " << a;
            }
            const OSIVector3 objectMove = Minus(v->position, start[i]);
            most = std::max(most, std::sqrt(Dot(objectMove, objectMove)));
            moved += wt != 0;
        }
        EXPECT_GT(moved, 50);
        // On the object, the deepest push is 10 view units over the zoom.
        EXPECT_NEAR(most, 10.0 / zoom, 0.5 / zoom);
        EXPECT_LE(most, 10.0 / zoom + 1e-3);
    }
}

TEST_F(SculptViewTest, AHeldStrokeAtTheFirstZoomCarriesNoVertexThroughTheCentre) {
    // The stroke of the report: the default brush, the first zoom, the button held over the
    // sphere while it lays a dab every accepted still event, then moved on and held again.
    const OSIRect area = view->ViewArea();
    const int w = area.right - area.left, h = area.bottom - area.top;
    OSIMatrix m;
    view->GetViewMatrix(m);
    int crossed = 0, pastMoved = 0, dabs = 0;
    auto event = [&](int16_t what, int ph, int pv) {
        const std::vector<OSIVector3> before = InView(sphere, m);
        const double x = (2.0 * ph - w) * 200.0 / std::min(w, h),
                     y = (h - 2.0 * pv) * 200.0 / std::min(w, h);
        const RadialDab dab = WorkOutDab(sphere, before, x, y);
        Mouse(what, ph, pv);
        if (what == kOSIMouseDown || what == kOSIMouseUp || !dab.hit) return;
        ++dabs;
        const std::vector<OSIVector3> after = InView(sphere, m);
        for (size_t i = 0; i < before.size(); ++i) {
            // Signed distances from the plane through the centre square to the dab's
            // direction, before and after.
            const double h0 = Dot(Minus(before[i], dab.centre), dab.d),
                         h1 = Dot(Minus(after[i], dab.centre), dab.d);
            if ((h0 > 0 && h1 < -1e-3) || (h0 < 0 && h1 > 1e-3)) ++crossed;
            if (h0 <= 0 && h1 < h0 - 1e-3) ++pastMoved; // pushed on beyond the centre
        }
    };
    event(kOSIMouseDown, w / 2 - 20, h / 2);
    for (int k = 0; k < 15; ++k)
        event(kOSIMouseHeld, w / 2 - 20, h / 2);
    for (int k = 0; k < 15; ++k)
        event(kOSIMouseHeld, w / 2 + 20, h / 2);
    event(kOSIMouseUp, w / 2 + 20, h / 2);
    EXPECT_GE(dabs, 25);
    EXPECT_EQ(crossed, 0) << "vertex moves through the centre";
    EXPECT_EQ(pastMoved, 0) << "vertex moves on past the centre";
    view->DrawNow(1);
    Paint();
    golden::SavePng(Capture(view), BuildDir() + "/tests/sculpt-held-first-zoom.png");
}

TEST_F(SculptViewTest, AStrokeIsOneUndoLevelAcrossSwitchesAndViewCommands) {
    Camera* shown = Camera::Create(); // the Composer's view shows it
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(UndoReset(), 0);
    const std::vector<OSIVector3> start = Positions();
    Stroke();
    const std::vector<OSIVector3> stroked = Positions();
    auto unchanged = [&](const std::vector<OSIVector3>& want) {
        const std::vector<OSIVector3> now = Positions();
        for (size_t i = 0; i < now.size(); ++i)
            if (!Same(now[i], want[i])) return false;
        return true;
    };
    ASSERT_FALSE(unchanged(start));
    WorkSpace* composer = WorkSpace::Get(WorkSpaceKind::kComposer);
    auto backToTools = [&] {
        WorkSpace::SetCurrent(tools);
        Drain();
        view = dynamic_cast<ModelWindow*>(record->window); // made again by the switch
        ASSERT_NE(view, nullptr);
    };
    // To the Composer and back, then Zoom to Fit: nothing of this is a step, one undo takes
    // the whole stroke back.
    WorkSpace::SetCurrent(composer);
    Drain();
    backToTools();
    view->SetZoomPreset(0);
    ASSERT_EQ(UndoGetRing().current, 1);
    ASSERT_EQ(Undo(), 0);
    EXPECT_TRUE(unchanged(start));
    ASSERT_EQ(Redo(), 0);
    ASSERT_TRUE(unchanged(stroked));

    // Frame All in the Composer is a step of its own, of the camera: a modelling workspace
    // does not replay it, so Ctrl+Z there changes nothing until the Composer has taken it
    // back; then one undo takes the stroke back.
    WorkSpace::SetCurrent(composer);
    Drain();
    auto* camera = dynamic_cast<CameraWindow*>(CameraWindowParams::First()->window);
    ASSERT_NE(camera, nullptr);
    camera->FrameObjects(0);
    ASSERT_EQ(UndoGetRing().current, 2);
    backToTools();
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(Undo(), 0);
        EXPECT_EQ(UndoGetRing().current, 2) << "refused, the ring where it was";
        EXPECT_TRUE(unchanged(stroked));
    }
    WorkSpace::SetCurrent(composer);
    Drain();
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(UndoGetRing().current, 1);
    EXPECT_TRUE(unchanged(stroked)) << "the framing only";
    backToTools();
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(UndoGetRing().current, 0);
    EXPECT_TRUE(unchanged(start));
}

// The file dialogs answer with one path; the rest of the frame's part is left out.
class FileShell : public DocumentShell {
public:
    [[nodiscard]] OSIErr AskSaveDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    [[nodiscard]] OSIErr AskOpenDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    void DocumentOpened() override {}
    void DocumentClosed() override {}
    void ReportError(OSIErr) override {}
    uint32_t NewSceneObjects() override { return 0; }
    std::string path;
};

TEST_F(SculptViewTest, TheBrushPalettesPlaceComesBackWithTheDocumentOnTheDesktop) {
    DocumentShell* const frameShell = GetDocumentShell();
    FileShell shell;
    shell.path = dir.File("placed.cmf");
    SetDocumentShell(&shell);
    const OSIPoint home = palette->GetContentOrigin();
    const OSIPoint size = palette->GetSize();
    const OSIPoint screen = OSIGetScreenSize();
    struct Case {
        int h, v;      // where the palette is moved before saving
        OSIPoint back; // where it is after reopening ({v, h})
    } cases[] = {
        {300, 120, {120, 300}},
        // Its right edge past the desktop's: brought back onto it.
        {screen.h - size.h / 2, 150, {150, int16_t(screen.h - size.h)}},
    };
    for (const Case& c : cases) {
        OSIPoint at;
        at.Set(int16_t(c.h), int16_t(c.v));
        palette->MoveTo(at);
        ASSERT_EQ(palette->GetContentOrigin(), (OSIPoint{int16_t(c.v), int16_t(c.h)}));
        ASSERT_EQ(SaveDocumentAs(), 0);
        ASSERT_EQ(CloseDocument(), 0);
        BasePalette::LayoutAll(); // the default place in between
        EXPECT_EQ(palette->GetContentOrigin(), home);
        ASSERT_EQ(OpenDocumentDialog(), 0);
        EXPECT_EQ(palette->GetContentOrigin(), c.back) << c.h << "," << c.v;
        EXPECT_EQ(palette->GetSize(), size);
    }
    SetDocumentShell(frameShell);
}

} // namespace
} // namespace viewtest
