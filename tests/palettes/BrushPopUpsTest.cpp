// The brush palette's symmetry and tilt pop-ups on the headless back end: drawn from the picture
// sheet, tracked by scripted presses, drags and clicks, and writing the symmetry, tilt mode and
// tilt direction at the release; sheets too small for them refused, by the pop-ups and by the
// palette when it loads its sheet; the palette's buttons opening them below themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "buildtools/rescomp/ResPict.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/brush/BrushPopUps.h"
#include "platform/draw/OSINoise.h"
#include "platform/image/OSIImage.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/PollScript.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIPopUpsInstall.h"

namespace {

constexpr int L = 300, T = 200;

// Symmetry cell i: normal (10 + 20i, 0, 0), highlighted (10 + 20i, 255, 0). The dial: blue.
uint32_t CellColour(int i, bool highlighted) {
    return uint32_t(10 + 20 * i) << 16 | (highlighted ? 0xFF00u : 0u);
}
constexpr uint32_t kDial = 0x0000C0u;

std::unique_ptr<OSIImage> Sheet(int width, int height) {
    std::unique_ptr<OSIImage> sheet(OSIImage::Create(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = 0x00FFFFu;
            if (y < 96 && x < 96)
                c = kDial;
            else if (y < 352 && x < 96) {
                const int row = (y - 96) % 128 / 32, column = x / 32;
                c = CellColour(row * 3 + column, y >= 224);
            }
            sheet->Row(y)[x] = c;
        }
    return sheet;
}

std::function<void()> Move(int h, int v) {
    return [h, v] { HostInputMouseMove(L + h, T + v); };
}
std::function<void()> Button(bool down) {
    return [down] { HostInputButton(VK_LBUTTON, down); };
}

int Windows(OSIWindow* desk) {
    int n = 0;
    for (HostWindow* w = HostGetTopChild(desk->GetHandle()); w; w = HostGetNextSibling(w))
        ++n;
    return n;
}

class BrushPopUpsTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        sheet = Sheet(100, 360);
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        InterfaceTest::TearDown();
    }
    // The highlighted cell as the screen shows it: -1 when none or more than one is.
    static int Highlighted() {
        int found = -1;
        for (int i = 0; i < 12; ++i) {
            const uint32_t c = ScreenAt(L + 32 * (i % 3) + 16, T + 32 * (i / 3) + 16);
            if (c == CellColour(i, true)) {
                if (found != -1) return -1;
                found = i;
            } else if (c != CellColour(i, false)) {
                return -2;
            }
        }
        return found;
    }
    static std::function<void()> Shows(int cell) {
        return [cell] { EXPECT_EQ(Highlighted(), cell); };
    }
    // The symmetry pop-up from a press (held or already released) at the content point.
    int32_t Symmetry(int32_t value, int h, int v, bool held,
                     std::vector<std::function<void()>> steps) {
        HostInputMouseMove(L + h, T + v);
        HostInputButton(VK_LBUTTON, held);
        script.Run(std::move(steps));
        OSIPoint at;
        at.Set(L, T);
        NewSymmetryEdit(at, sheet.get(), &value);
        return value;
    }
    struct Tilt {
        int32_t mode;
        float h, v;
    };
    Tilt TiltFrom(Tilt t, int h, int v, bool held, std::vector<std::function<void()>> steps) {
        HostInputMouseMove(L + h, T + v);
        HostInputButton(VK_LBUTTON, held);
        script.Run(std::move(steps));
        OSIPoint at;
        at.Set(L, T);
        NewTiltEdit(at, sheet.get(), &t.mode, &t.h, &t.v);
        return t;
    }
    // The handle's red core for a direction, in screen pixels.
    static uint32_t HandleCore(float h, float v) {
        return ScreenAt(L + 46 + int(h * 45.0f) + 2, T + 83 - int(v * 45.0f) + 2);
    }

    std::unique_ptr<OSIImage> sheet;
    PollScript script;
};

TEST_F(BrushPopUpsTest, SheetsTooSmallForThePopUpsAreRefused) {
    EXPECT_TRUE(BrushSheetFitsPopUps(sheet.get()));
    const auto fits = Sheet(96, 352);
    EXPECT_TRUE(BrushSheetFitsPopUps(fits.get()));
    EXPECT_FALSE(BrushSheetFitsPopUps(nullptr));
    for (const auto& small : {Sheet(96, 351), Sheet(95, 352), Sheet(96, 224), Sheet(32, 32)}) {
        EXPECT_FALSE(BrushSheetFitsPopUps(small.get()));
        int32_t symmetry = 4, mode = 1;
        float h = 0.5f, v = -0.5f;
        OSIPoint at;
        at.Set(L, T);
        HostInputMouseMove(L + 40, T + 40);
        script.Run({Button(true), Button(false)});
        NewSymmetryEdit(at, small.get(), &symmetry);
        EXPECT_EQ(Windows(desk), 0);
        script.Run({Button(true), Button(false)});
        NewTiltEdit(at, small.get(), &mode, &h, &v);
        EXPECT_EQ(Windows(desk), 0);
        EXPECT_EQ(symmetry, 4);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(h, 0.5f);
        EXPECT_EQ(v, -0.5f);
    }
    // Without the settings nothing opens either.
    OSIPoint at;
    at.Set(L, T);
    NewSymmetryEdit(at, sheet.get(), nullptr);
    NewTiltEdit(at, sheet.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Windows(desk), 0);
}

TEST_F(BrushPopUpsTest, SymmetryShowsTwelveCellsWithTheSettingHighlighted) {
    int32_t value = 7;
    OSIPoint at;
    at.Set(L, T);
    SymmetryEdit popUp(at, sheet.get(), &value);
    EXPECT_EQ(popUp.GetSize(), (OSIPoint{128, 96}));
    EXPECT_EQ(popUp.GetContentOrigin(), (OSIPoint{T, L}));
    EXPECT_EQ(Highlighted(), 7);
    EXPECT_EQ(ScreenAt(L + 95, T + 127), CellColour(11, false)); // last pixel of the last cell
    EXPECT_EQ(popUp.GetChoice(), -1);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/symmetry-popup.png"));
}

TEST_F(BrushPopUpsTest, SymmetryFollowsTheDragAndTakesTheCellAtTheRelease) {
    // Pressed on the palette's button above the grid, dragged cell by cell, released on cell 5.
    EXPECT_EQ(
        Symmetry(0, 10, -10, true,
                 {[] {}, Shows(0), Move(40, 10), Shows(1), Move(70, 10), Shows(2), Move(70, 40),
                  Shows(5), Move(200, 40), Shows(0), Move(70, 40), Shows(5), Button(false)}),
        5);
    EXPECT_LT(script.Steps(), 20u);
    EXPECT_EQ(Windows(desk), 0);
    // Released over no cell: the setting stays (the quick press then waits for a click, which
    // lands outside again).
    EXPECT_EQ(Symmetry(3, 10, -10, true,
                       {Move(40, 100), Shows(10), Move(40, 130), Shows(3), Button(false),
                        Button(true), Button(false)}),
              3);
    EXPECT_LT(script.Steps(), 20u);
    // The bottom-right cell's last pixel still counts; one past it does not.
    EXPECT_EQ(Symmetry(0, 95, 127, true, {Button(false)}), 11);
    EXPECT_EQ(Symmetry(2, 96, 127, true, {Button(false), Button(true), Button(false)}), 2);
}

TEST_F(BrushPopUpsTest, AQuickClickOnTheHighlightedCellWaitsForTheNextClick) {
    // Opened with the button already up over cell 4, the setting: still open, the next click
    // (on cell 9) chooses.
    EXPECT_EQ(Symmetry(4, 40, 40, false,
                       {Shows(4), [] {}, Move(40, 45), Shows(4), Move(8, 100), Shows(9),
                        Button(true), Button(false)}),
              9);
    EXPECT_LT(script.Steps(), 20u);
}

TEST_F(BrushPopUpsTest, TiltDrawsItsBandsDialAndHandle) {
    int32_t mode = 1;
    float h = 0.5f, v = 0.25f;
    OSIPoint at;
    at.Set(L, T);
    TiltEdit popUp(at, sheet.get(), &mode, &h, &v);
    EXPECT_EQ(popUp.GetSize(), (OSIPoint{156, 96}));
    EXPECT_EQ(ScreenAt(L + 90, T + 8), 0xA0A0A0u);   // "No tilting", not inverted
    EXPECT_EQ(ScreenAt(L + 90, T + 30), 0x5F5F5Fu);  // "Tilt", the mode: inverted
    EXPECT_EQ(ScreenAt(L + 90, T + 148), 0xA0A0A0u); // "Tablet"
    EXPECT_EQ(ScreenAt(L + 5, T + 40), kDial);
    EXPECT_EQ(HandleCore(h, v), 0xFF0000u);
    EXPECT_EQ(ScreenAt(L + 46 + 22, T + 83 - 11), 0x000000u); // the handle's black outline
    EXPECT_EQ(ScreenAt(L + 30, T + 19), 0x000000u);           // a separator: black on row 19,
    EXPECT_EQ(ScreenAt(L + 30, T + 20), 0xDCDCDCu);           // grey 220 below it
    EXPECT_EQ(popUp.GetChoice(), -1);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/tilt-popup.png"));
}

TEST_F(BrushPopUpsTest, TiltPressesGiveTheModeAndTheDirection) {
    // Each press changes something, so the release ends the pop-up at once.
    struct Case {
        int h, v;
        int32_t fromMode;
        Tilt want;
    } cases[] = {
        {48, 85, 0, {1, 0.0f, 0.0f}},          // dial centre
        {78, 85, 0, {1, 30.0f / 45.0f, 0.0f}}, // 30 px right
        {95, 85, 0, {1, 1.0f, 0.0f}},          // 47 px right: onto the rim
        {48, 40, 0, {1, 0.0f, 1.0f}},          // 45 px up
        {48, 136, 0, {1, 0.0f, -1.0f}},        // separator rows count as the dial
        {78, 125, 0, {1, 0.6f, -0.8f}},        // 30 right, 40 down: r = 50, onto the rim
        {20, 30, 0, {1, 0.5f, 0.25f}},         // "Tilt" band: the direction kept
        {20, 5, 2, {0, 0.5f, 0.25f}},          // "No tilting"
        {20, 18, 2, {0, 0.5f, 0.25f}},         // rows 15-22 still the first band
        {20, 145, 0, {2, 0.5f, 0.25f}},        // "Tablet"
    };
    for (const Case& c : cases) {
        const Tilt got = TiltFrom({c.fromMode, 0.5f, 0.25f}, c.h, c.v, true, {Button(false)});
        EXPECT_EQ(got.mode, c.want.mode) << c.h << "," << c.v;
        EXPECT_FLOAT_EQ(got.h, c.want.h) << c.h << "," << c.v;
        EXPECT_FLOAT_EQ(got.v, c.want.v) << c.h << "," << c.v;
        EXPECT_EQ(Windows(desk), 0);
        EXPECT_LT(script.Steps(), 10u) << c.h << "," << c.v;
    }
    // Rows 0 and 155 and the columns either side leave everything (the quick press waits for a
    // click, which lands there again).
    const Tilt set{2, -0.25f, 0.75f};
    for (auto [h, v] : {std::pair{20, 0}, {20, 155}, {-1, 60}, {96, 60}}) {
        const Tilt got = TiltFrom(set, h, v, true, {Button(false), Button(true), Button(false)});
        EXPECT_EQ(got.mode, 2) << h << "," << v;
        EXPECT_EQ(got.h, -0.25f) << h << "," << v;
        EXPECT_EQ(got.v, 0.75f) << h << "," << v;
        EXPECT_LT(script.Steps(), 10u) << h << "," << v;
    }
}

TEST_F(BrushPopUpsTest, TiltFollowsTheDragAcrossBandsAndDial) {
    const Tilt got =
        TiltFrom({0, 0.0f, 0.0f}, 20, 5, true,
                 {[] { EXPECT_EQ(ScreenAt(L + 90, T + 8), 0x5F5F5Fu); }, Move(20, 145),
                  [] {
                      EXPECT_EQ(ScreenAt(L + 90, T + 8), 0xA0A0A0u);
                      EXPECT_EQ(ScreenAt(L + 90, T + 148), 0x5F5F5Fu);
                  },
                  Move(68, 65), // 20 right, 20 up
                  [] {
                      EXPECT_EQ(ScreenAt(L + 90, T + 148), 0xA0A0A0u);
                      EXPECT_EQ(ScreenAt(L + 90, T + 30), 0x5F5F5Fu);
                      EXPECT_EQ(HandleCore(20.0f / 45.0f, 20.0f / 45.0f), 0xFF0000u);
                      EXPECT_EQ(HandleCore(0.0f, 0.0f), kDial); // the old handle is gone
                  },
                  Button(false)});
    EXPECT_EQ(got.mode, 1);
    EXPECT_FLOAT_EQ(got.h, 20.0f / 45.0f);
    EXPECT_FLOAT_EQ(got.v, 20.0f / 45.0f);
    EXPECT_LT(script.Steps(), 12u);
}

// ---- The palette's sheet and buttons ----

class BrushPaletteSheetTest : public AppDeskTest {
protected:
    void SetUp() override {
        OSIInstallControls();
        OSIInstallPopUps();
        AppDeskTest::SetUp();
        ASSERT_EQ(OSIInitNoise(), 0);
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        Brush::DeleteAll();
        AppDeskTest::TearDown();
    }
    std::string SheetPath() {
        OSIFileSpec f;
        EXPECT_EQ(f.SetToUserResource("PICT"_4cc, BrushPalette::kSheetPicture), 0);
        return f.PathStd();
    }
    PollScript script;
};

TEST_F(BrushPaletteSheetTest, ASheetWithoutEveryRowTheButtonsAndPopUpsNeedIsRefusedAtLoad) {
    for (auto [width, height] : {std::pair{96, 495}, {95, 496}, {96, 352}}) {
        rescomp::Picture small{width, height,
                               std::vector<uint32_t>(size_t(width * height), 0xFF808080u)};
        const rescomp::Bytes pict = rescomp::EncodePict(small);
        std::ofstream(SystemPath(SheetPath()), std::ios::binary)
            .write(reinterpret_cast<const char*>(pict.data()), std::streamsize(pict.size()));
        EXPECT_ANY_THROW(delete new BrushPalette()) << width << " x " << height;
        EXPECT_EQ(BrushPalette::Get(), nullptr);
        EXPECT_EQ(Brush::Count(), 0);
    }
    std::filesystem::remove(SystemPath(SheetPath())); // the program's own sheet fits
    std::unique_ptr<BrushPalette> palette(new BrushPalette());
    EXPECT_EQ(BrushPalette::Get(), palette.get());
    ASSERT_NE(palette->sheet, nullptr);
    EXPECT_TRUE(BrushSheetFitsPopUps(palette->sheet.get()));
}

TEST_F(BrushPaletteSheetTest, TheButtonsOpenThePopUpsBelowThemselvesAndTakeTheirAnswer) {
    std::unique_ptr<BrushPalette> palette(new BrushPalette());
    palette->Show(true);
    Paint();
    // Presses the button; with the pop-up open, `during` moves the pointer relative to the
    // button's bottom-left corner, where the pop-up's content must start; then the release.
    auto press = [&](int32_t id, std::function<void(OSIPoint)> during) {
        OSIControl* button = palette->GetControl(id);
        ASSERT_NE(button, nullptr) << id;
        OSIRect r;
        button->GetRect(&r);
        OSIPoint below;
        below.Set(r.left, r.bottom);
        palette->LocalToGlobal(below);
        OSIPoint seen{};
        HostInputMouseMove(below.h + 30, below.v - 4);
        HostInputButton(VK_LBUTTON, true);
        script.Run({[&seen] {
                        if (OSIWindow* w = OSIWindow::GetFront(false)) seen = w->GetContentOrigin();
                    },
                    [during, below] { during(below); }, Button(false)});
        OSIEvent e;
        e.what = kOSIMouseDown;
        e.where.Set(int16_t(r.left + 30), int16_t(r.bottom - 4));
        palette->BeginDraw();
        palette->MouseEvent(e);
        palette->EndDraw();
        EXPECT_EQ(seen, below) << id;
    };
    press(201, [](OSIPoint o) { HostInputMouseMove(o.h + 40, o.v + 70); }); // cell 7
    EXPECT_EQ(palette->symmetry, 7);
    press(202, [](OSIPoint o) { HostInputMouseMove(o.h + 78, o.v + 85); }); // on the dial
    EXPECT_EQ(palette->tiltMode, 1);
    EXPECT_FLOAT_EQ(palette->fixedTiltH, 30.0f / 45.0f);
    EXPECT_EQ(palette->fixedTiltV, 0.0f);
    press(202, [](OSIPoint o) { HostInputMouseMove(o.h + 20, o.v + 145); }); // "Tablet"
    EXPECT_EQ(palette->tiltMode, 2);
    EXPECT_FLOAT_EQ(palette->fixedTiltH, 30.0f / 45.0f);
    press(200, [](OSIPoint o) { HostInputMouseMove(o.h + 70, o.v + 10); }); // depth mode 2
    EXPECT_EQ(palette->depthMode, 2);
    Paint();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/brush-palette-options.png"));
}

} // namespace
