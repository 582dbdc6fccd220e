// Screen helpers: centring, the inverted outline over the desk and dragging it.
#include <gtest/gtest.h>

#include "platform/windows/OSIScreen.h"
#include "tests/platform/support/DeskFixture.h"

namespace {

// Checks centring, the inverted outline and the outline drag against pixels of the composited
// screen. OSIDragOutlineRect runs its own loop until the button is up or the mouse is on a drop
// zone, so tests feed it input from a pump hook while it runs. Each drag must leave no overlay
// frame behind.
class ScreenTest : public DeskTest {
protected:
    static uint32_t At(int x, int y) { return HostScreen().At(x, y) & 0xFFFFFF; }
};

OSIRect R(int l, int t, int r, int b) {
    OSIRect x;
    x.Set(l, t, r, b);
    return x;
}

TEST_F(ScreenTest, CentresOnTheScreen) {
    OSIRect r = R(0, 0, 301, 200);
    OSICenterRectOnScreen(r);
    // The width of 301 leaves 723 free columns; the odd one goes to the left, giving margins of
    // 362 and 361.
    EXPECT_EQ(r, R(362, 284, 663, 484));
}

TEST_F(ScreenTest, DeskOutlineIsATwoPixelBandOverTheDeskAndUndoesItself) {
    Drain();
    const uint32_t grey = 0x303030, inverted = 0xCFCFCF;
    OSIInvertDeskOutline(R(100, 100, 200, 150));
    EXPECT_EQ(At(100, 100), inverted);
    EXPECT_EQ(At(101, 120), inverted);
    EXPECT_EQ(At(102, 120), grey);
    // Right and bottom are exclusive, so (199, 149) is the band's last pixel and (200, 150) lies
    // outside.
    EXPECT_EQ(At(199, 149), inverted);
    EXPECT_EQ(At(200, 150), grey);
    // A repaint of the desk meanwhile neither removes the outline nor spoils its removal:
    // the outline lies over the desk, not in its pixels.
    HostInvalidateRect(this->desk->GetHandle(), nullptr, true);
    Drain();
    EXPECT_EQ(At(100, 100), inverted);
    OSIInvertDeskOutline(R(100, 100, 200, 150));
    EXPECT_EQ(At(100, 100), grey);
    EXPECT_EQ(At(101, 120), grey);
    EXPECT_EQ(HostOverlayFrameCount(), 0);
}

TEST_F(ScreenTest, DragWithTheButtonAlreadyUpReturnsTheCentredCorner) {
    MoveMouse(300, 200);
    const OSIPoint p = OSIDragOutlineRect(R(0, 0, 100, 60), 0, nullptr);
    // Braces fill an OSIPoint with v first, unlike Set(h, v). The 100 x 60 outline is centred on
    // the mouse at (300, 200), so its top is 200 - 30 = 170 and its left 300 - 50 = 250.
    EXPECT_EQ(p, (OSIPoint{170, 250}));
    EXPECT_EQ(HostOverlayFrameCount(), 0);
}

TEST_F(ScreenTest, DragFollowsTheMouseUntilReleased) {
    MoveMouse(300, 200);
    HostInputButton(VK_LBUTTON, true);
    int step = 0;
    bool shown = false;
    const OSIRect zone = R(900, 0, 1000, 100);
    HostSetPumpHook([&] {
        ++step;
        if (step == 2) HostInputMouseMove(500, 400);
        if (step == 4) shown = At(450, 370) == 0xCFCFCF; // outline at the new place
        if (step == 5) HostInputButton(VK_LBUTTON, false);
    });
    const OSIPoint p = OSIDragOutlineRect(R(0, 0, 100, 60), 1, &zone);
    // The hook holds references to this test's locals, so it must be removed before they go out of
    // scope.
    HostSetPumpHook(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(p, (OSIPoint{370, 450}));
    EXPECT_EQ(HostOverlayFrameCount(), 0);
    EXPECT_EQ(At(450, 370), 0x303030u);
    Drain();
}

TEST_F(ScreenTest, DragOntoAZoneEndsAtOnce) {
    MoveMouse(300, 200);
    HostInputButton(VK_LBUTTON, true);
    int step = 0;
    const OSIRect zones[2] = {R(0, 0, 10, 10), R(900, 0, 1000, 100)};
    HostSetPumpHook([&] {
        // The button is never released here, so only reaching the second zone can end the drag.
        if (++step == 2) HostInputMouseMove(950, 50);
    });
    const OSIPoint p = OSIDragOutlineRect(R(0, 0, 100, 60), 2, zones);
    HostSetPumpHook(nullptr);
    EXPECT_EQ(p, (OSIPoint{kOSIDroppedOnZone, kOSIDroppedOnZone}));
    EXPECT_EQ(HostOverlayFrameCount(), 0);
    HostInputButton(VK_LBUTTON, false);
    Drain();
}

} // namespace
