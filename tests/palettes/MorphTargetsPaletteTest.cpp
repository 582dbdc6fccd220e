// The morph-targets palette on the headless screen with the real start-up and the Morph
// workspace current: its place and starting state, targets picked and removed through the real
// mesh menu (clicked with scripted input), meshes that give no target, sources deleted or
// edited after the pick, the enable switches, the selection and the replay's save and restore,
// the precision re-sampling the targets, and screenshots of the palette and of its mesh menu.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/palette/BasePalette.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/LatheProfile.h"
#include "geometry/mesh/Mesh.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "platform/host/Host.h"
#include "platform/image/OSIImage.h"
#include "platform/windows/OSIScreen.h"
#include "scene/object/MeshRecords.h"
#include "tests/app/AppFixture.h"
#include "tests/fixtures/PopUpAnswer.h"
#include "geometry/morph/MorphTarget.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIPopUpMenu.h"
#include "ui/popups/OSIPopUpsInstall.h"

namespace {

constexpr uint32_t kEmptyGrey = 0xB4B4B4;     // an empty slot: (180, 180, 180)
constexpr uint32_t kThumbnailGrey = 0xB2B2B2; // a thumbnail's background: 0.7 x 255

// A closed solid of revolution about y from a profile that starts and ends on the axis, its
// vertices painted one colour.
Mesh* Revolved(const char* name, std::vector<OSIVector3> profile, int32_t rings, uint32_t colour) {
    LatheProfile* p = LatheProfile::Create(int32_t(profile.size()));
    if (!p) return nullptr;
    for (size_t k = 0; k < profile.size(); ++k)
        p->points[k] = profile[k];
    Mesh* m = p->BuildMesh(rings);
    delete p;
    if (!m) return nullptr;
    m->Update();
    m->name = OSIString(name);
    m->colour = 0x40FFFFFFu; // ambient level 64
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->colour = colour;
    return m;
}

Mesh* Ball(const char* name, float radius, uint32_t colour) {
    std::vector<OSIVector3> profile;
    for (int k = 0; k < 17; ++k) {
        const double a = 3.14159265358979 * k / 16;
        profile.push_back({float(radius * std::sin(a)), float(radius * std::cos(a)), 0.0f});
    }
    return Revolved(name, profile, 32, colour);
}

Mesh* Cone(const char* name, uint32_t colour) {
    return Revolved(name, {{0, 120, 0}, {90, -80, 0}, {0, -80, 0}}, 24, colour);
}

int32_t VertexCount(const Object* o) {
    int32_t n = 0;
    for (const MeshVertex* v = o->vertices; v; v = v->next)
        ++n;
    return n;
}

std::vector<uint32_t> Pixels(const OSIImage* image) {
    std::vector<uint32_t> p;
    for (int32_t row = 0; row < image->Height(); ++row)
        for (int32_t column = 0; column < image->Width(); ++column)
            p.push_back(image->GetPixels()[row * image->Stride() + column]);
    return p;
}

class MorphTargetsPaletteTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        OSIInstallControls();
        OSIInstallPopUps();
        RegisterMorphTargetsPalette();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin();
        palette = MorphTargetsPalette::Get();
        ASSERT_NE(palette, nullptr);
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kMorph));
        Drain();
        Paint();
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        Object::DeleteScene();
        AppDeskTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kMorphTargets, nullptr);
        EXPECT_EQ(MorphTargetsPalette::Get(), nullptr);
    }

    void Drain() {
        HostMsg m;
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i)
            gOSIEvent.GetNext();
    }
    OSIRect Item(int32_t id) {
        OSIRect r;
        OSIControl* c = palette->GetControl(id);
        EXPECT_NE(c, nullptr) << id;
        if (c) c->GetRect(&r);
        return r;
    }
    int32_t Value(int32_t id) {
        int32_t v = -99;
        palette->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        return v;
    }
    // The user sets an item: its value, then the palette's handler as the dispatch calls it.
    void Set(int32_t id, int32_t value) {
        palette->GetControl(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        OSIEvent e;
        e.message = id;
        palette->BeginDraw();
        palette->ControlChanged(e);
        palette->EndDraw();
    }
    // Screen pixel at a content point of the palette.
    uint32_t At(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        palette->LocalToGlobal(p);
        return HostScreen().At(p.h, p.v) & 0xFFFFFFu;
    }

    // Clicks a thumbnail item through the real dispatch; once its mesh menu is open, clicks
    // the row of `choice` (0 Remove, 1 the first mesh, ...; -1 clicks beside the menu). The
    // menu's content height and a screenshot (when a path is given) are taken while it is
    // open; `onOpen` runs once as the menu is first seen.
    void PickThroughMenu(int32_t slot, int32_t choice, const std::string& shot = "",
                         const std::function<void()>& onOpen = nullptr) {
        menuHeight = -1;
        const auto target = [&](OSIPopUpMenu* menu) {
            if (onOpen) onOpen();
            menuHeight = menu->GetSize().v;
            // Rows of 14 px from v = 2, the separator (8 px) after Remove.
            OSIPoint at;
            at.Set(20, choice < 0 ? -20 : 2 + 14 * choice + (choice > 0 ? 8 : 0) + 7);
            return at;
        };
        const auto shoot = [&](OSIPopUpMenu* menu) {
            if (shot.empty()) return;
            OSIUpdateWindow(menu);
            shotSaved = HostSaveScreenPng(shot);
        };
        popuptest::ScriptPopUp(
            target, shoot,
            [&] {
                // The menu opens at the item's top-left corner: a click there falls on the menu's
                // frame, so the release chooses nothing and the menu stays open for the next click.
                const OSIRect r = Item(slot);
                OSIPoint p;
                p.Set(r.left + 1, r.top + 1);
                palette->LocalToGlobal(p);
                HostInputMouseMove(p.h, p.v);
                HostInputButton(VK_LBUTTON, true);
                HostInputButton(VK_LBUTTON, false);
                Drain(); // the press's menu opens here
            },
            [this] { Drain(); });
        EXPECT_EQ(dynamic_cast<OSIPopUpMenu*>(OSIWindow::GetFront(false)), nullptr);
        Paint();
    }
    static int MenuHeightFor(int meshes) { return 14 + 8 + 14 * meshes + 4; }

    MorphTargetsPalette* palette = nullptr;
    int menuHeight = -1;
    bool shotSaved = false;
};

TEST_F(MorphTargetsPaletteTest, StartsEmptyAtIndexTwoInTheBottomRightCorner) {
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_EQ(palette->type, "MORP"_4cc);
    EXPECT_EQ(BasePalette::FindPalette("MORP"_4cc), palette);
    const OSIPoint screen = OSIGetScreenSize(), size = palette->GetSize();
    // 4 pixels from the right edge; its frame's bottom border (1 pixel) and the shadow under
    // it end where the desk's 20-pixel bottom strip of texts begins.
    const int shadow = OSIWindow::DeskShadowMargin();
    EXPECT_GT(shadow, 0);
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{int16_t(screen.v - 20 - shadow - 1 - size.v),
                                                     int16_t(screen.h - size.h - 4)}));
    EXPECT_EQ(palette->precision, 2);
    EXPECT_EQ(Value(MorphTargetsPalette::kPrecision), 2);
    EXPECT_EQ(palette->selection, Value(MorphTargetsPalette::kSelection));
    EXPECT_EQ(palette->enableBits, 3u); // both switches start on in the template
    EXPECT_EQ(palette->targetA, nullptr);
    EXPECT_EQ(palette->targetB, nullptr);
    for (int32_t slot : {0, 1}) {
        const OSIRect r = Item(slot);
        EXPECT_EQ(At(r.left, r.top), kEmptyGrey) << slot;
        EXPECT_EQ(At(r.right - 1, r.bottom - 1), kEmptyGrey) << slot;
        EXPECT_EQ(At(r.left + 50, r.top + 50), kEmptyGrey) << slot;
    }
    // Only the Morph workspace shows it.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kMask));
    EXPECT_FALSE(palette->IsVisible());
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kMorph));
    EXPECT_TRUE(palette->IsVisible());
}

TEST_F(MorphTargetsPaletteTest, MenuPicksShowsAndRemovesTargets) {
    Mesh* ball = Ball("Ball", 100, 0xFFFF3030u);
    Mesh* cone = Cone("Cone", 0xFF3050FFu);
    ASSERT_TRUE(ball && cone);
    PickThroughMenu(0, 2); // the cone into A
    EXPECT_EQ(menuHeight, MenuHeightFor(2));
    ASSERT_NE(palette->targetA, nullptr);
    EXPECT_EQ(VertexCount(palette->targetA->mesh), VertexCount(cone));
    EXPECT_EQ(palette->targetA->gridSize, 80);
    EXPECT_EQ(palette->targetB, nullptr);
    PickThroughMenu(1, 1); // the ball into B
    ASSERT_NE(palette->targetB, nullptr);
    EXPECT_EQ(VertexCount(palette->targetB->mesh), VertexCount(ball));
    // The ball's radius grid is its radius.
    EXPECT_NEAR(palette->targetB->RadiusAt(0.3f, 0.2f), 100.0f, 1.0f);

    // Each item shows its thumbnail stretched over it: the corners the thumbnail's background,
    // the middle the lit mesh (red ball, blue cone).
    const OSIRect a = Item(0), b = Item(1);
    for (const OSIRect& r : {a, b}) {
        EXPECT_EQ(At(r.left, r.top), kThumbnailGrey);
        EXPECT_EQ(At(r.right - 1, r.bottom - 1), kThumbnailGrey);
    }
    const uint32_t ballMiddle = At(b.left + 50, b.top + 50);
    EXPECT_GT(ballMiddle >> 16 & 255, 2 * (ballMiddle & 255)) << std::hex << ballMiddle;
    const uint32_t coneMiddle = At(a.left + 50, a.top + 55);
    EXPECT_GT(coneMiddle & 255, 2 * (coneMiddle >> 16 & 255)) << std::hex << coneMiddle;
    // The same pixel of the thumbnail, 256 / 100 times further in.
    const OSIImage* t = palette->targetB->thumbnail;
    const uint32_t source = t->GetPixels()[128 * t->Stride() + 128] & 0xFFFFFFu;
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(double(ballMiddle >> shift & 255), double(source >> shift & 255), 4.0);

    // Picking the slot's mesh again snapshots it in its present shape.
    MorphTarget* old = palette->targetA;
    for (MeshVertex* v = cone->vertices; v; v = v->next)
        v->position.x *= 0.5f;
    PickThroughMenu(0, 2);
    ASSERT_NE(palette->targetA, nullptr);
    EXPECT_NE(palette->targetA, old);
    float widest = 0;
    for (MeshVertex* v = palette->targetA->mesh->vertices; v; v = v->next)
        widest = std::max(widest, std::fabs(v->position.x));
    EXPECT_FLOAT_EQ(widest, 45.0f);

    // Remove empties the slot and the item is grey again; the other slot stays.
    PickThroughMenu(0, 0);
    EXPECT_EQ(palette->targetA, nullptr);
    EXPECT_NE(palette->targetB, nullptr);
    EXPECT_EQ(At(a.left + 50, a.top + 50), kEmptyGrey);
    // Dismissing the menu changes nothing.
    MorphTarget* kept = palette->targetB;
    PickThroughMenu(1, -1);
    EXPECT_EQ(palette->targetB, kept);
}

TEST_F(MorphTargetsPaletteTest, EmptySceneAndRemoveOnAnEmptySlot) {
    // No mesh: the menu holds Remove and the separator only.
    PickThroughMenu(0, 1); // where a first mesh would be: the row is not there
    EXPECT_EQ(menuHeight, MenuHeightFor(0));
    EXPECT_EQ(palette->targetA, nullptr);
    // Remove on an empty slot changes nothing.
    PickThroughMenu(0, 0);
    EXPECT_EQ(palette->targetA, nullptr);
    EXPECT_EQ(palette->targetB, nullptr);
    EXPECT_EQ(At(Item(0).left + 50, Item(0).top + 50), kEmptyGrey);
}

TEST_F(MorphTargetsPaletteTest, MeshesThatGiveNoUsefulTargetAreHandled) {
    Ball("Ball", 80, 0xFFFFFFFFu);
    Mesh* cone = Cone("Cone", 0xFFFFFFFFu);
    PickThroughMenu(0, 1);
    MorphTarget* kept = palette->targetA;
    ASSERT_NE(kept, nullptr);
    const int beeps = HostBeepCount();
    // The cone goes away while the menu is open: its row finds no mesh any more, so the
    // slot keeps its target and nothing is reported.
    PickThroughMenu(0, 2, "", [&] { delete cone; });
    EXPECT_EQ(menuHeight, MenuHeightFor(2));
    EXPECT_EQ(palette->targetA, kept);
    EXPECT_EQ(HostBeepCount(), beeps);

    // A mesh without vertices or faces: an empty snapshot (no radius, a background-only
    // thumbnail, no depth), and the palette draws it.
    Mesh* empty = Mesh::Create(0, 0);
    ASSERT_NE(empty, nullptr);
    empty->name = OSIString("Empty");
    PickThroughMenu(1, 2);
    MorphTarget* nothing = palette->targetB;
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->mesh->vertices, nullptr);
    EXPECT_EQ(nothing->gridSize, 80);
    EXPECT_TRUE(
        std::all_of(nothing->radii, nothing->radii + 80 * 80, [](float r) { return r == 0.0f; }));
    for (uint32_t p : Pixels(nothing->thumbnail))
        ASSERT_EQ(p & 0xFFFFFFu, kThumbnailGrey);
    nothing->ComputeDepthRange();
    EXPECT_EQ(nothing->DepthAt(0, 0), 0.0f);
    EXPECT_EQ(nothing->RadiusAt(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(At(Item(1).left + 50, Item(1).top + 50), kThumbnailGrey);
    ASSERT_EQ(palette->SetPrecision(4), 0);
    EXPECT_EQ(nothing->gridSize, 200);
    EXPECT_EQ(HostBeepCount(), beeps);
}

TEST_F(MorphTargetsPaletteTest, DeletedOrEditedSourcesLeaveTheTargetsAlone) {
    Mesh* ball = Ball("Ball", 100, 0xFFFF3030u);
    Mesh* cone = Cone("Cone", 0xFF3050FFu);
    PickThroughMenu(0, 1);
    PickThroughMenu(1, 2);
    ASSERT_TRUE(palette->targetA && palette->targetB);
    const std::vector<uint32_t> thumbnail = Pixels(palette->targetA->thumbnail);
    const std::vector<float> radii(palette->targetA->radii, palette->targetA->radii + 80 * 80);
    const int32_t vertices = VertexCount(palette->targetA->mesh);
    const uint32_t shown = At(Item(0).left + 50, Item(0).top + 50);

    delete ball; // the user deletes the source
    for (MeshVertex* v = cone->vertices; v; v = v->next)
        v->position.y += 500; // and edits the other
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
    palette->InvalRect(nullptr);
    Paint();
    EXPECT_EQ(Pixels(palette->targetA->thumbnail), thumbnail);
    EXPECT_EQ(std::vector<float>(palette->targetA->radii, palette->targetA->radii + 80 * 80),
              radii);
    EXPECT_EQ(VertexCount(palette->targetA->mesh), vertices);
    EXPECT_EQ(At(Item(0).left + 50, Item(0).top + 50), shown);
    float top = -1e9f;
    for (MeshVertex* v = palette->targetB->mesh->vertices; v; v = v->next)
        top = std::max(top, v->position.y);
    EXPECT_FLOAT_EQ(top, 120.0f);
    // Re-sampling works on the copy, not on the deleted source.
    ASSERT_EQ(palette->SetPrecision(0), 0);
    EXPECT_EQ(palette->targetA->gridSize, 20);
    EXPECT_NEAR(palette->targetA->RadiusAt(0, 0), 100.0f, 2.0f);

    // The menu no longer offers the deleted mesh: the cone is now the first.
    PickThroughMenu(0, 1);
    EXPECT_EQ(menuHeight, MenuHeightFor(1));
    ASSERT_NE(palette->targetA, nullptr);
    EXPECT_EQ(VertexCount(palette->targetA->mesh), VertexCount(cone));
    EXPECT_EQ(palette->targetA->gridSize, 20); // the current precision
}

TEST_F(MorphTargetsPaletteTest, SwitchesSelectionAndTheReplaysSaveAndRestore) {
    Ball("Ball", 100, 0xFFFFFFFFu);
    Cone("Cone", 0xFFFFFFFFu);
    PickThroughMenu(0, 1);
    PickThroughMenu(1, 2);
    MorphTarget* a = palette->targetA;
    MorphTarget* b = palette->targetB;
    ASSERT_TRUE(a && b);
    struct Case {
        int32_t enableA, enableB;
        uint32_t bits;
        MorphTarget *first, *second;
    } cases[] = {
        {0, 0, 0, nullptr, nullptr},
        {1, 0, 1, a, nullptr},
        {0, 7, 2, nullptr, b}, // any non-zero value is on
        {1, 1, 3, a, b},
    };
    for (const Case& c : cases) {
        Set(MorphTargetsPalette::kEnableA, c.enableA);
        Set(MorphTargetsPalette::kEnableB, c.enableB);
        EXPECT_EQ(palette->enableBits, c.bits);
        EXPECT_EQ(palette->GetTarget(0), c.first) << c.bits;
        EXPECT_EQ(palette->GetTarget(1), c.second) << c.bits;
        for (int32_t index : {-1, 2, 1000})
            EXPECT_EQ(palette->GetTarget(index), nullptr) << index;
    }
    // The brush's target follows the selection and ignores the switches.
    Set(MorphTargetsPalette::kEnableB, 0);
    Set(MorphTargetsPalette::kSelection, 1);
    EXPECT_EQ(palette->selection, 1);
    EXPECT_EQ(palette->GetActiveTarget(), b);
    Set(MorphTargetsPalette::kSelection, 0);
    EXPECT_EQ(palette->GetActiveTarget(), a);
    palette->selection = 5; // a replayed value other than 0 means B
    EXPECT_EQ(palette->GetActiveTarget(), b);
    PickThroughMenu(1, 0); // B removed: the brush gets nothing
    EXPECT_EQ(palette->GetActiveTarget(), nullptr);

    // The replay brackets: the fields come back, the items are not touched.
    palette->selection = 0;
    palette->enableBits = 1;
    palette->SaveSelection();
    palette->selection = 1;
    palette->enableBits = 2;
    palette->RestoreSelection();
    EXPECT_EQ(palette->selection, 0);
    EXPECT_EQ(palette->enableBits, 1u);
    palette->SaveSelection();
    palette->selection = 1;
    palette->enableBits = 3;
    EXPECT_EQ(Value(MorphTargetsPalette::kSelection), 0);
    EXPECT_EQ(Value(MorphTargetsPalette::kEnableB), 0);
    palette->RestoreSelection();
    EXPECT_EQ(palette->selection, 0);
    EXPECT_EQ(palette->enableBits, 1u);
}

TEST_F(MorphTargetsPaletteTest, PrecisionResamplesTheTargets) {
    Ball("Ball", 100, 0xFFFFFFFFu);
    Ball("Small", 40, 0xFFFFFFFFu);
    PickThroughMenu(0, 1);
    PickThroughMenu(1, 2);
    MorphTarget* a = palette->targetA;
    MorphTarget* b = palette->targetB;
    ASSERT_TRUE(a && b);
    struct Case {
        int32_t index, size;
    } cases[] = {{4, 200}, {0, 20}, {1, 50}, {3, 120}, {2, 80}};
    for (const Case& c : cases) {
        Set(MorphTargetsPalette::kPrecision, c.index);
        EXPECT_EQ(palette->precision, c.index);
        EXPECT_EQ(a->gridSize, c.size);
        EXPECT_EQ(b->gridSize, c.size);
        // The same lookups at every size.
        EXPECT_NEAR(a->RadiusAt(0.1f, 0.3f), 100.0f, 2.5f) << c.size;
        EXPECT_NEAR(b->RadiusAt(-0.6f, -0.4f), 40.0f, 1.0f) << c.size;
    }
    // The index it already has re-samples nothing: the grids stay the same blocks (a new grid
    // is always allocated while the old one still lives).
    const float* gridA = a->radii;
    Set(MorphTargetsPalette::kPrecision, 2);
    EXPECT_EQ(a->radii, gridA);
    // An index outside 0..4 gives 80 x 80 grids and is shown as it is.
    ASSERT_EQ(palette->SetPrecision(7), 0);
    EXPECT_EQ(palette->precision, 7);
    EXPECT_EQ(Value(MorphTargetsPalette::kPrecision), 7);
    EXPECT_EQ(a->gridSize, 80);
    EXPECT_NE(a->radii, gridA);
    palette->InvalRect(nullptr);
    Paint();
    // New targets take the current precision.
    ASSERT_EQ(palette->SetPrecision(1), 0);
    PickThroughMenu(0, 2);
    ASSERT_NE(palette->targetA, nullptr);
    EXPECT_EQ(palette->targetA->gridSize, 50);
}

TEST_F(MorphTargetsPaletteTest, AFailedResampleKeepsThatGridAndIsReported) {
    Ball("Ball", 100, 0xFFFFFFFFu);
    PickThroughMenu(0, 1);
    PickThroughMenu(1, 1);
    MorphTarget* a = palette->targetA;
    MorphTarget* b = palette->targetB;
    ASSERT_TRUE(a && b);
    // A's sampling fails (no mesh to sample); B's goes through.
    Mesh* copy = a->mesh;
    a->mesh = nullptr;
    const int beeps = HostBeepCount();
    const float* gridA = a->radii;
    EXPECT_EQ(palette->SetPrecision(4), 0);
    a->mesh = copy;
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(a->gridSize, 80);
    EXPECT_EQ(a->radii, gridA);
    EXPECT_EQ(b->gridSize, 200);
    EXPECT_EQ(palette->precision, 4);
    EXPECT_EQ(Value(MorphTargetsPalette::kPrecision), 4);
}

TEST_F(MorphTargetsPaletteTest, ScreenshotsOfThePaletteAndItsMeshMenu) {
    Ball("Red ball", 100, 0xFFFF3030u);
    Cone("Blue cone", 0xFF3050FFu);
    const std::string folder = BuildDir() + "/screenshots";
    std::filesystem::create_directories(folder);
    PickThroughMenu(0, 1, folder + "/morph-targets-menu.png");
    EXPECT_TRUE(shotSaved);
    EXPECT_EQ(menuHeight, MenuHeightFor(2));
    PickThroughMenu(1, 2);
    Set(MorphTargetsPalette::kSelection, 1);
    Set(MorphTargetsPalette::kEnableA, 0);
    palette->InvalRect(nullptr); // the items set by the program show their values
    Paint();
    EXPECT_TRUE(HostSaveScreenPng(folder + "/morph-targets-palette.png"));
    const OSIRect a = Item(0), b = Item(1);
    const uint32_t red = At(a.left + 50, a.top + 50), blue = At(b.left + 50, b.top + 55);
    EXPECT_GT(red >> 16 & 255, 2 * (red & 255)) << std::hex << red;
    EXPECT_GT(blue & 255, 2 * (blue >> 16 & 255)) << std::hex << blue;
    EXPECT_EQ(At(a.left + 1, a.top + 1), kThumbnailGrey);
    // Removing B brings its grey rectangle back.
    PickThroughMenu(1, 0);
    EXPECT_EQ(At(b.left + 50, b.top + 50), kEmptyGrey);
    EXPECT_TRUE(HostSaveScreenPng(folder + "/morph-targets-palette-b-removed.png"));
}

} // namespace
