// The mode chooser on the headless back end: its cells from the picture sheet, the mode taken
// by scripted presses, drags and clicks, and sheets too small to hold every cell refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/image/OSIImage.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/PollScript.h"
#include "ui/popups/ModeEdit.h"

namespace {

constexpr int L = 300, T = 200;

// Mode i normal (40(i+1), 0, 0), chosen (40(i+1), 255, 0); every other pixel blue.
uint32_t ModeColour(int i, bool chosen) {
    return uint32_t(40 * (i + 1)) << 16 | (chosen ? 0xFF00u : 0u);
}

std::unique_ptr<OSIImage> Sheet(int width, int height) {
    std::unique_ptr<OSIImage> sheet(OSIImage::Create(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sheet->Row(y)[x] =
                y >= 400 && y < 464 && x < 96 ? ModeColour(x / 32, y >= 432) : 0x0000FFu;
    return sheet;
}

class ModeEditTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        sheet = Sheet(100, 470);
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        InterfaceTest::TearDown();
    }
    static std::vector<uint32_t> Cells() {
        return {ScreenAt(L + 5, T + 5), ScreenAt(L + 37, T + 5), ScreenAt(L + 69, T + 5)};
    }
    static std::vector<uint32_t> Shown(int mode) {
        return {ModeColour(0, mode == 0), ModeColour(1, mode == 1), ModeColour(2, mode == 2)};
    }
    static std::function<void()> Move(int h, int v) {
        return [h, v] { HostInputMouseMove(L + h, T + v); };
    }
    static std::function<void()> Button(bool down) {
        return [down] { HostInputButton(VK_LBUTTON, down); };
    }
    int Windows() {
        int n = 0;
        for (HostWindow* w = HostGetTopChild(desk->GetHandle()); w; w = HostGetNextSibling(w))
            ++n;
        return n;
    }
    // Runs the chooser from a press (held or already released) at the content point.
    int32_t Run(int32_t value, int h, int v, bool held, std::vector<std::function<void()>> steps) {
        HostInputMouseMove(L + h, T + v);
        HostInputButton(VK_LBUTTON, held);
        script.Run(std::move(steps));
        OSIPoint at;
        at.Set(L, T);
        ModeEdit::Run(&at, sheet.get(), &value);
        return value;
    }

    std::unique_ptr<OSIImage> sheet;
    PollScript script;
};

TEST_F(ModeEditTest, ThreeCellsFromTheSheetWithTheModeAtOpeningChosen) {
    int32_t value = 1;
    OSIPoint at;
    at.Set(L, T);
    ModeEdit chooser(&at, sheet.get(), &value);
    EXPECT_EQ(chooser.GetSize(), (OSIPoint{32, 96}));
    EXPECT_EQ(chooser.GetContentOrigin(), (OSIPoint{T, L}));
    EXPECT_EQ(Cells(), Shown(1));
    EXPECT_EQ(ScreenAt(L + 95, T + 31), ModeColour(2, false)); // last pixel of the last cell
    EXPECT_EQ(chooser.GetChoice(), -1);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/mode-chooser.png"));
}

TEST_F(ModeEditTest, PressDragReleaseTakesTheModeUnderThePointer) {
    // The press lies on the palette's button above the cells; the drag goes onto mode 2.
    EXPECT_EQ(Run(0, 10, -10, true,
                  {[] {}, [] { EXPECT_EQ(Cells(), Shown(0)); }, Move(70, 10),
                   [] { EXPECT_EQ(Cells(), Shown(2)); }, Button(false)}),
              2);
    EXPECT_LT(script.Steps(), 10u);
    EXPECT_EQ(Windows(), 0); // the chooser is gone
    // Released above the cells again: no change.
    EXPECT_EQ(Run(1, 10, -10, true,
                  {Move(70, 10), Move(70, -5), Button(false), Button(true), Button(false)}),
              1); // a quick press with no pick waits for a second click
    EXPECT_LT(script.Steps(), 10u);
}

TEST_F(ModeEditTest, AQuickClickLeavesItOpenForASecondClick) {
    EXPECT_EQ(Run(1, 10, -10, false,
                  {Move(5, 5), [] { EXPECT_EQ(Cells(), Shown(0)); }, Move(5, 40),
                   [] { EXPECT_EQ(Cells(), Shown(1)); }, Move(40, 20), Button(true), [] {},
                   Button(false)}),
              1); // clicked on the mode already set
    EXPECT_EQ(Run(1, 10, -10, false, {Move(70, 31), Button(true), Button(false)}), 2);
    EXPECT_EQ(Run(1, 10, -10, false, {Move(70, 5), Move(96, 5), Button(true), Button(false)}),
              1); // clicked just right of the cells
}

TEST_F(ModeEditTest, AValueOutsideTheModesShowsNoneChosenAndIsKeptWithoutAPick) {
    EXPECT_EQ(
        Run(7, 10, -10, true,
            {[] { EXPECT_EQ(Cells(), Shown(-1)); }, Move(40, 5),
             [] { EXPECT_EQ(Cells(), Shown(1)); }, Move(40, 50),
             [] { EXPECT_EQ(Cells(), Shown(-1)); }, Button(false), Button(true), Button(false)}),
        7);
    EXPECT_LT(script.Steps(), 12u);
    EXPECT_EQ(Run(-3, 10, -10, true, {Move(5, 5), Button(false)}), 0);
}

TEST_F(ModeEditTest, ASheetWithoutEveryCellInBothLooksOpensNothing) {
    EXPECT_TRUE(ModeEdit::SheetFits(sheet.get()));
    const auto fits = Sheet(96, 464);
    EXPECT_TRUE(ModeEdit::SheetFits(fits.get()));
    for (const auto& small : {Sheet(96, 463), Sheet(95, 464), Sheet(32, 32)}) {
        EXPECT_FALSE(ModeEdit::SheetFits(small.get()));
        int32_t value = 1;
        OSIPoint at;
        at.Set(L, T);
        HostInputMouseMove(L + 70, T + 5);
        script.Run({Button(true), Button(false)});
        ModeEdit::Run(&at, small.get(), &value);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(Windows(), 0);
    }
    EXPECT_FALSE(ModeEdit::SheetFits(nullptr));
    int32_t value = 2;
    ModeEdit::Run(nullptr, sheet.get(), &value);
    ModeEdit::Run(nullptr, sheet.get(), nullptr);
    EXPECT_EQ(value, 2);
}

} // namespace
