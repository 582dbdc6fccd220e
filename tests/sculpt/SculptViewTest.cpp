// Sculpting in a model view of the real program: the brush palette made at start-up with the
// stock brushes and shown in the Tools workspace, a spheric stroke dragged across the stock
// sphere (saved before and after as PNG for a look), masked and untouched vertices left alone,
// one undo restoring the mesh exactly, and the palette's place saved with the document.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/prefs/Preferences.h"
#include "palettes/brush/Brush.h"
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
