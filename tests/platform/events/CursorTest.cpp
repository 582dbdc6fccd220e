// The program's cursors: made at start-up with their hot spots, switched by the idle pass,
// and set again only when the host shows another one.
#include <gtest/gtest.h>

#include "platform/app/OSIAppIcon.h"
#include "platform/app/OSICursorShapes.h"
#include "tests/platform/support/InterfaceFixture.h"

namespace {

// Compares what the host holds with what the cursor code was asked for. Shapes and pixels are read
// directly, OSISetCursor is called by hand and judged by the host's count of sets, and the idle
// pass is driven by moving the mouse and pumping once before each check. The desk window's icon is
// checked by its size and two of its pixels.
class CursorTest : public InterfaceTest {};

TEST_F(CursorTest, EightCursorsWithTheirHotSpots) {
    const int hot[8][2] = {{1, 1}, {1, 1}, {5, 5}, {5, 5}, {7, 6}, {7, 7}, {4, 4}, {4, 4}};
    for (int16_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(HostIsCursorDefined(i));
        EXPECT_EQ(OSIGetCursorShape(i).hotX, hot[i][0]);
        EXPECT_EQ(OSIGetCursorShape(i).hotY, hot[i][1]);
        uint32_t argb[32 * 32];
        OSICursorPixels(i, argb);
        int black = 0, white = 0;
        // Counts only fully opaque pixels, so a cursor that came out blank or in a single colour
        // fails.
        for (uint32_t p : argb) {
            black += p == 0xFF000000u;
            white += p == 0xFFFFFFFFu;
        }
        EXPECT_GT(black, 0) << i;
        EXPECT_GT(white, 0) << i;
    }
}

TEST_F(CursorTest, SameCursorIsSetOnceUnlessSomethingElseChangedIt) {
    const int before = HostCursorSetCount();
    OSISetCursor(kOSICursorCross);
    OSISetCursor(kOSICursorCross);
    EXPECT_EQ(HostCursorSetCount(), before + 1);
    EXPECT_EQ(HostCursorShape(), kOSICursorCross);
    HostSetCursorShape(kOSICursorHand); // something else showed another cursor
    OSISetCursor(kOSICursorCross);
    // The three sets are the first cross, the hand, which HostSetCursorShape counts as well, and
    // the cross put back over it.
    EXPECT_EQ(HostCursorSetCount(), before + 3);
    EXPECT_EQ(OSICurrentCursor(), kOSICursorCross);
    OSISetCursor(9); // not a cursor
    EXPECT_EQ(HostCursorShape(), kOSICursorCross);
}

struct CrossWindow : RecordingWindow {
    using RecordingWindow::RecordingWindow;
    int16_t GetCursor(OSIEvent&) override { return kOSICursorCross; }
};

TEST_F(CursorTest, IdlePassPicksTheCursorForThePart) {
    auto* w = new CrossWindow(0 | OSIWindow::kGrowCorner | OSIWindow::kShowWhenBuilt);
    OSIPoint size, at;
    size.Set(200, 100);
    at.Set(100, 100);
    w->SetSize(size);
    w->MoveTo(at);
    MoveMouse(150, 150);
    Pump(1);
    EXPECT_EQ(HostCursorShape(), kOSICursorCross);
    // Content covers 100 to 300 across and 100 to 200 down, so (298, 198) lies two pixels inside
    // its bottom right corner, where the grow cursor wins over the cross from GetCursor.
    MoveMouse(100 + 198, 100 + 98);
    Pump(1);
    EXPECT_EQ(HostCursorShape(), kOSICursorGrow);
    MoveMouse(150, 90); // title bar
    Pump(1);
    EXPECT_EQ(HostCursorShape(), kOSICursorArrow);
}

TEST_F(CursorTest, DeskWindowCarriesTheProgramIcon) {
    int width = 0, height = 0;
    const std::vector<uint32_t> icon = HostAppIcon(&width, &height);
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 32);
    ASSERT_EQ(icon.size(), 32u * 32u);
    EXPECT_EQ(icon[0] >> 24, 0u);               // transparent corner
    EXPECT_EQ(icon[16 * 32 + 16] >> 24, 0xFFu); // opaque middle
    EXPECT_NE(icon[16 * 32 + 16] & 0xFFFFFF, 0u);
}

} // namespace
