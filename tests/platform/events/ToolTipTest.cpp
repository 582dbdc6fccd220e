// Tool tips with a clock of the test's own: the 0.65-second rest, placement below the
// pointer, what hides them, and clicks passing through them.
#include <gtest/gtest.h>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIToolTip.h"
#include "tests/platform/support/InterfaceFixture.h"

namespace {

float gNow = 0;
float FakeClock() {
    return gNow;
}

struct TipWindow : RecordingWindow {
    using RecordingWindow::RecordingWindow;
    void GetToolTip(OSIEvent&, OSIString& out) override { out = text; }
    OSIString text = "Smooth the surface";
};

class ToolTipTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        gNow = 0;
        OSISetClockSource(FakeClock);
        w = new TipWindow(3 | OSIWindow::kContentClicks);
        OSIPoint size, at;
        size.Set(300, 200);
        at.Set(100, 100);
        w->SetSize(size);
        w->MoveTo(at);
        w->Show(true);
        Drain();
        OSIEnableToolTips(1);
    }
    void TearDown() override {
        OSIEnableToolTips(0);
        OSISetClockSource(nullptr);
        InterfaceTest::TearDown();
    }
    // Rests the pointer at (h, v) from time t: the idle pass notes the position.
    void RestAt(int h, int v, float t) {
        gNow = t;
        MoveMouse(h, v);
        Pump(1);
    }
    OSIToolTipWindow* Tip() { return OSIToolTipWindow::Current(); }

    TipWindow* w = nullptr;
};

TEST_F(ToolTipTest, ShowsOnlyAfterMoreThanTheDelayBelowThePointer) {
    RestAt(150, 150, 0.0f);
    EXPECT_EQ(Tip(), nullptr);
    gNow = 0.65f; // exactly the delay: not yet
    Pump(2);
    EXPECT_EQ(Tip(), nullptr);
    gNow = 0.66f;
    Pump(1);
    ASSERT_NE(Tip(), nullptr);
    EXPECT_EQ(Tip()->Text(), OSIString("Smooth the surface"));
    EXPECT_EQ(Tip()->GetContentOrigin(), (OSIPoint{166, 150}));
    const int textWidth = w->StringWidth(w->text, 0);
    EXPECT_EQ(Tip()->GetSize(), (OSIPoint{13, int16_t(textWidth + 8)}));
    EXPECT_EQ(ScreenAt(151, 167), 0x00FFFF00u); // drawn at once, yellow

    // Further passes at rest keep the same tip window.
    OSIToolTipWindow* same = Tip();
    gNow = 3;
    Pump(3);
    EXPECT_EQ(Tip(), same);
    EXPECT_EQ(OSIWindow::GetFront(true), w); // activation still finds the window behind
}

TEST_F(ToolTipTest, MovingOnePixelHidesAndRestartsTheWait) {
    RestAt(150, 150, 0.0f);
    gNow = 1;
    Pump(1);
    ASSERT_NE(Tip(), nullptr);
    RestAt(151, 150, 1.0f);
    EXPECT_EQ(Tip(), nullptr);
    gNow = 1.6f;
    Pump(1);
    EXPECT_EQ(Tip(), nullptr);
    gNow = 1.7f;
    Pump(1);
    EXPECT_NE(Tip(), nullptr);
}

TEST_F(ToolTipTest, InputHidesAtOnceAndRestartsTheWait) {
    RestAt(150, 150, 0.0f);
    gNow = 1;
    Pump(1);
    ASSERT_NE(Tip(), nullptr);
    HostInputKey('A', true);
    HostInputKey('A', false);
    Drain();
    EXPECT_EQ(Tip(), nullptr);
    Pump(1);
    EXPECT_EQ(Tip(), nullptr); // the key restarted the rest at 1.0
    gNow = 1.7f;
    Pump(1);
    EXPECT_NE(Tip(), nullptr);
}

TEST_F(ToolTipTest, EmptyTextShowsNoTip) {
    w->text.Clear();
    RestAt(150, 150, 0.0f);
    gNow = 5;
    Pump(2);
    EXPECT_EQ(Tip(), nullptr);
}

TEST_F(ToolTipTest, SwitchedOffShowsNothingAndLeavesTheTimingAlone) {
    RestAt(150, 150, 0.0f); // noted while on
    OSIEnableToolTips(0);
    EXPECT_EQ(OSIToolTipsEnabled(), 0);
    RestAt(200, 180, 1.0f);
    gNow = 5;
    Pump(2);
    EXPECT_EQ(Tip(), nullptr);
    // Had the passes while off noted the new point at 1.0, this pass would show the tip.
    OSIEnableToolTips(1);
    Pump(1);
    EXPECT_EQ(Tip(), nullptr);
    gNow = 5.7f;
    Pump(1);
    EXPECT_NE(Tip(), nullptr);
    OSIEnableToolTips(0);
    EXPECT_EQ(Tip(), nullptr);
}

TEST_F(ToolTipTest, AClickOnTheTipReachesTheWindowBehind) {
    MoveMouse(200, 150);
    OSIPoint at;
    at.Set(190, 140); // a tip under the pointer
    OSIToolTipWindow::Show(at, "Under the pointer");
    ASSERT_NE(Tip(), nullptr);
    w->calls.clear();
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(w->MouseCodes(), std::vector<int16_t>({kOSIMouseDown, kOSIMouseUp}));
    for (const Call& c : w->calls)
        if (c.name == "Mouse") {
            EXPECT_EQ(c.where, (OSIPoint{50, 100})); // content coordinates of w
            break;
        }
    EXPECT_EQ(Tip(), nullptr); // the press hid it
}

} // namespace
