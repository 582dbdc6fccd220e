// The tool progress window on the headless screen: where the yellow bar sits, its centred
// text, when it appears, stays, redraws and goes.
#include <filesystem>

#include "app/tools/ToolProgressWindow.h"
#include "tests/app/AppFixture.h"

namespace {
constexpr uint32_t kYellow = 0xFFFF00;

class ToolProgressWindowTest : public AppDeskTest {
protected:
    void TearDown() override {
        ToolProgressWindow::Hide();
        AppDeskTest::TearDown();
    }
    static uint32_t At(int x, int y) { return HostScreen().At(x, y) & 0xFFFFFF; }
    // Columns of the bar's row band that hold something other than yellow.
    static std::vector<int> InkColumns() {
        std::vector<int> columns;
        for (int x = 448; x < 576; ++x)
            for (int y = 748; y < 763; ++y)
                if (At(x, y) != kYellow) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    }
};
} // namespace

TEST_F(ToolProgressWindowTest, TheBarSitsCentredAboveTheBottomWithItsTextCentred) {
    ToolProgressWindow::Show("0.125");
    ASSERT_NE(ToolProgressWindow::Current(), nullptr);
    Paint();
    const std::filesystem::path shots = BuildDir() + "/screenshots";
    std::filesystem::create_directories(shots);
    ASSERT_TRUE(HostSaveScreenPng((shots / "tool-progress-bar.png").string()));

    // On 1024 x 768 the content covers x 448 to 575 and y 748 to 762.
    const OSIPoint origin = ToolProgressWindow::Current()->GetContentOrigin();
    EXPECT_EQ(origin.h, 448);
    EXPECT_EQ(origin.v, 748);
    for (int x : {448, 575})
        for (int y : {748, 762})
            EXPECT_EQ(At(x, y), kYellow) << x << "," << y;
    for (auto [x, y] : {std::pair{447, 755}, {576, 755}, {500, 747}, {500, 763}})
        EXPECT_NE(At(x, y), kYellow) << x << "," << y;

    // The text is black and centred: left and right margins equal within the rounding of the
    // halved width and the glyphs' side bearings.
    const std::vector<int> ink = InkColumns();
    ASSERT_FALSE(ink.empty());
    const int left = ink.front() - 448, right = 575 - ink.back();
    EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
    int dark = 0; // the strokes are black, their edges smoothed into the yellow
    for (int x : ink)
        for (int y = 748; y < 763; ++y) {
            const uint32_t p = At(x, y);
            dark += ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100;
        }
    EXPECT_GT(dark, 10);
}

TEST_F(ToolProgressWindowTest, AppearsForTextStaysEmptyAndGoesAtHide) {
    ToolProgressWindow::Hide(); // without a bar: nothing
    ToolProgressWindow::Show(OSIString());
    EXPECT_EQ(ToolProgressWindow::Current(), nullptr);
    ToolProgressWindow::Show("1.000");
    ToolProgressWindow* bar = ToolProgressWindow::Current();
    ASSERT_NE(bar, nullptr);
    Paint();
    EXPECT_FALSE(InkColumns().empty());
    // An empty text during the gesture leaves an empty yellow bar.
    ToolProgressWindow::Show(OSIString());
    EXPECT_EQ(ToolProgressWindow::Current(), bar);
    Paint();
    EXPECT_TRUE(InkColumns().empty());
    ToolProgressWindow::Hide();
    EXPECT_EQ(ToolProgressWindow::Current(), nullptr);
    Paint();
    EXPECT_NE(At(500, 755), kYellow);
    // The text outlives the bar and is the next bar's text.
    EXPECT_TRUE(ToolProgressWindow::ShownText().IsEmpty());
}

TEST_F(ToolProgressWindowTest, TheSameTextDoesNotRedraw) {
    ToolProgressWindow::Show("2.500");
    ToolProgressWindow* bar = ToolProgressWindow::Current();
    ASSERT_NE(bar, nullptr);
    // Paint over the bar; only a redraw would bring the yellow back.
    OSIColor blue;
    bar->BeginDraw();
    bar->SetForeColor(blue.InitRGB(0, 0, 255));
    OSIRect all;
    all.Set(0, 0, ToolProgressWindow::kWidth, ToolProgressWindow::kHeight);
    bar->PaintRect(all);
    bar->EndDraw();
    Paint();
    ToolProgressWindow::Show("2.500");
    Paint();
    EXPECT_EQ(At(450, 750), 0x0000FFu);
    ToolProgressWindow::Show("2.750");
    Paint();
    EXPECT_EQ(At(450, 750), kYellow);
    EXPECT_EQ(ToolProgressWindow::ShownText().Std(), "2.750");
}
