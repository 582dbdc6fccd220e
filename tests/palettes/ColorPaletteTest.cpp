// The colour palette on the headless screen with the real start-up: its place, the starting
// magenta, picking from the field, the ramp, the swatches and the percentages, alt-click
// storing a swatch, colour words with a top byte, the replay's save and restore, and a
// screenshot whose swatch cells are checked pixel by pixel.
#include <filesystem>

#include "app/palette/BasePalette.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/colour/ColorSwatches.h"
#include "platform/host/Host.h"
#include "platform/windows/OSIScreen.h"
#include "tests/app/AppFixture.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

class ColorPaletteTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        OSIInstallControls();
        RegisterColorPalette();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin();
        palette = ColorPalette::Get();
        ASSERT_NE(palette, nullptr);
        BasePalette::ShowPalettes(0x80000180); // the Paint workspace's set
        Paint();
    }
    void TearDown() override {
        AppDeskTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kColour, nullptr);
        EXPECT_EQ(ColorPalette::Get(), nullptr);
    }

    OSIRect Item(int32_t id) {
        OSIRect r;
        OSIControl* c = palette->GetControl(id);
        EXPECT_NE(c, nullptr) << id;
        if (c) c->GetRect(&r);
        return r;
    }
    // The item handler as the dispatch calls it: the item and the pointer in content
    // coordinates, (h, v) from the item's top-left.
    void Change(int32_t id, int h = 0, int v = 0, bool alt = false) {
        const OSIRect r = Item(id);
        OSIEvent e;
        e.message = id;
        e.where.Set(r.left + h, r.top + v);
        e.modifiers = alt ? int16_t(kOSIAltKey) : int16_t(0);
        palette->ControlChanged(e);
    }
    float Percent(int32_t id) {
        float value = -1;
        palette->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        return value;
    }
    void SetPercent(int32_t id, float value) {
        palette->GetControl(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
    }
    // Screen pixel at a content point of the palette.
    uint32_t At(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        palette->LocalToGlobal(p);
        return HostScreen().At(p.h, p.v) & 0xFFFFFFu;
    }

    ColorPalette* palette = nullptr;
};

TEST_F(ColorPaletteTest, StartsMagentaInTheBottomRightCorner) {
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_EQ(palette->type, "COLR"_4cc);
    EXPECT_EQ(BasePalette::FindPalette("COLR"_4cc), palette);
    const OSIPoint screen = OSIGetScreenSize(), size = palette->GetSize();
    // 4 pixels from the right edge; its frame's bottom border (1 pixel) and the shadow under
    // it end where the desk's 20-pixel bottom strip of texts begins.
    const int shadow = OSIWindow::DeskShadowMargin();
    EXPECT_GT(shadow, 0);
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{int16_t(screen.v - 20 - shadow - 1 - size.v),
                                                     int16_t(screen.h - size.h - 4)}));
    EXPECT_EQ(palette->GetColor(), 0xFF00FFu);
    EXPECT_FLOAT_EQ(Percent(ColorPalette::kRedItem), 100);
    EXPECT_FLOAT_EQ(Percent(ColorPalette::kGreenItem), 0);
    EXPECT_FLOAT_EQ(Percent(ColorPalette::kBlueItem), 100);
    const OSIRect current = Item(ColorPalette::kCurrentItem);
    EXPECT_EQ(At(current.left + 5, current.top + 5), 0xFF00FFu);
    // Only the Paint set shows it.
    BasePalette::ShowPalettes(0x80000080);
    EXPECT_FALSE(palette->IsVisible());
}

TEST_F(ColorPaletteTest, FieldAndRampFollowTheirMappings) {
    struct Case {
        int32_t item;
        int h, v;
        uint32_t colour;
    } cases[] = {
        {ColorPalette::kFieldItem, 0, 0, 0xFFFEFE},  // hue 0, lightness 255
        {ColorPalette::kFieldItem, 0, 63, 0x000000}, // lightness 0
        {ColorPalette::kFieldItem, 0, 32, PackedHSL(0, 255, 125)},
        {ColorPalette::kFieldItem, 60, 32, PackedHSL(128, 255, 125)},
        {ColorPalette::kFieldItem, 119, 32, PackedHSL(255, 255, 125)},
        {ColorPalette::kRampItem, 119, 3, 0xFFFFFF},
        {ColorPalette::kRampItem, 0, 3, 0x000000},
        {ColorPalette::kRampItem, 60, 3, 0x808080}, // 60 x 255 / 119 = 128
    };
    for (const Case& c : cases) {
        Change(c.item, c.h, c.v);
        EXPECT_EQ(palette->GetColor(), c.colour) << c.item << " at " << c.h << "," << c.v;
    }
    // The pictures drawn in the items agree with what a click there gives.
    Paint();
    const OSIRect field = Item(ColorPalette::kFieldItem), ramp = Item(ColorPalette::kRampItem);
    EXPECT_EQ(At(field.left + 60, field.top + 32), PackedHSL(128, 255, 125));
    EXPECT_EQ(At(field.left, field.top + 63), 0u);
    EXPECT_EQ(At(ramp.left + 119, ramp.top + 3), 0xFFFFFFu);
    // Full-hue red in the field shows the percentages 100, 0, 0.
    Change(ColorPalette::kFieldItem, 0, 31);
    EXPECT_EQ(palette->GetColor(), PackedHSL(0, 255, 129));
    palette->SetColor(0xFF0000);
    EXPECT_FLOAT_EQ(Percent(ColorPalette::kRedItem), 100);
    EXPECT_FLOAT_EQ(Percent(ColorPalette::kGreenItem), 0);
    EXPECT_FLOAT_EQ(Percent(ColorPalette::kBlueItem), 0);
}

TEST_F(ColorPaletteTest, PercentagesSetTheColourAndAboveAHundredIsClamped) {
    SetPercent(ColorPalette::kRedItem, 50);
    SetPercent(ColorPalette::kGreenItem, 50);
    SetPercent(ColorPalette::kBlueItem, 50);
    Change(ColorPalette::kBlueItem);
    EXPECT_EQ(palette->GetColor(), 0x7F7F7Fu);
    // A value past 100 (an item whose range allows it) never wraps the byte: 150 % is full,
    // not 126.
    const float wide = 1000;
    palette->GetControl(ColorPalette::kGreenItem)
        ->SetValue(OSIControl::kTagMaximum, OSIControl::kFormatFloat, &wide);
    SetPercent(ColorPalette::kGreenItem, 150);
    Change(ColorPalette::kGreenItem);
    EXPECT_EQ(palette->GetColor() >> 8 & 255, 255u);
}

TEST_F(ColorPaletteTest, SwatchClicksTakeAndAltClicksStore) {
    // Swatch 60 is row 5, column 0; swatch 72 row 6, column 0.
    Change(ColorPalette::kSwatchItem, 3, 5 * 8 + 3);
    EXPECT_EQ(palette->GetColor(), 0xFF1616u);
    Change(ColorPalette::kSwatchItem, 9, 6 * 8 + 7);
    EXPECT_EQ(palette->GetColor(), 0xE50101u);
    EXPECT_NEAR(Percent(ColorPalette::kRedItem), 229 * 100.0f / 255, 0.01);
    // A word with a top byte travels unchanged into the swatch; only its colour is drawn.
    palette->SetColor(0x7F123456u);
    EXPECT_EQ(palette->GetColor(), 0x7F123456u);
    Change(ColorPalette::kSwatchItem, 115, 95, true); // swatch 143
    EXPECT_EQ(Swatches()[143], 0x7F123456u);
    EXPECT_EQ(palette->GetColor(), 0x7F123456u);
    EXPECT_NEAR(Percent(ColorPalette::kRedItem), 0x12 * 100.0f / 255, 0.01);
    Paint();
    const OSIRect grid = Item(ColorPalette::kSwatchItem);
    EXPECT_EQ(At(grid.left + 115, grid.top + 92), 0x123456u);
    // Reset brings the default back.
    Change(ColorPalette::kResetItem);
    EXPECT_EQ(Swatches()[143], 0u);
}

TEST_F(ColorPaletteTest, ResetRepaintsTheGridThatWasShown) {
    // Every swatch made one colour that no default swatch has, and shown.
    palette->SetColor(0x3C5A78u);
    for (int index = 0; index < 144; ++index)
        Change(ColorPalette::kSwatchItem, index % 12 * 10 + 4, index / 12 * 8 + 4, true);
    Paint();
    const OSIRect grid = Item(ColorPalette::kSwatchItem);
    auto shown = [&](int index) {
        return At(grid.left + index % 12 * 10 + 4, grid.top + index / 12 * 8 + 4);
    };
    for (int index : {0, 77, 143})
        ASSERT_EQ(shown(index), 0x3C5A78u) << index;
    Change(ColorPalette::kResetItem);
    Paint();
    // What is on screen is the default set, each cell the colour a click on it gives.
    for (int index = 0; index < 144; ++index) {
        ASSERT_EQ(shown(index), Swatches()[index] & 0xFFFFFFu) << index;
        Change(ColorPalette::kSwatchItem, index % 12 * 10 + 4, index / 12 * 8 + 4);
        ASSERT_EQ(palette->GetColor(), Swatches()[index]) << index;
    }
    EXPECT_EQ(shown(0), 0xFFFEFEu);
    EXPECT_EQ(shown(72), 0xE50101u);
}

TEST_F(ColorPaletteTest, ReplaySaveAndRestoreRedrawNothing) {
    palette->SetColor(0x102030);
    palette->SaveColor();
    palette->color = 0x405060; // a replay writes the recorded word straight in
    palette->RestoreColor();
    EXPECT_EQ(palette->GetColor(), 0x102030u);
    palette->SaveColor();
    palette->SetColor(0x000001);
    palette->SaveColor(); // one level only
    palette->SetColor(0xFFFFFF);
    palette->RestoreColor();
    EXPECT_EQ(palette->GetColor(), 0x000001u);
}

TEST_F(ColorPaletteTest, ScreenshotShowsTheDefaultSwatchesInTheirCells) {
    Change(ColorPalette::kResetItem);
    Paint();
    const std::string path = BuildDir() + "/screenshots/colour-palette.png";
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(path));
    const OSIRect grid = Item(ColorPalette::kSwatchItem);
    struct Case {
        int32_t index;
        uint32_t colour;
    } cases[] = {{0, 0xFFFEFE}, {60, 0xFF1616}, {72, 0xE50101}, {143, 0x000000}};
    for (const Case& c : cases) {
        const int left = grid.left + c.index % 12 * 10, top = grid.top + c.index / 12 * 8;
        EXPECT_EQ(At(left + 4, top + 4), c.colour) << c.index;
        EXPECT_EQ(At(left, top + 3), 0xFFFFFFu) << c.index;     // white left edge
        EXPECT_EQ(At(left + 9, top + 3), 0x000000u) << c.index; // black right edge
    }
}

} // namespace
