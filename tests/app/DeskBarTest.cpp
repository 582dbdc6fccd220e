#include "platform/events/OSIClock.h"
#include "platform/events/OSIPostEvent.h"
#include "tests/app/AppFixture.h"

namespace {
int FindItem(AppDeskWindow* desk, const char* label) {
    for (int i = 0; i < desk->ItemCount(); ++i)
        if (desk->Item(i).label.Std() == label) return i;
    return -1;
}
// The desk's fade thread steps on its own clock; a test that drives the steps by hand keeps it
// waiting on the global mutex meanwhile.
struct HoldFadeThread {
    HoldFadeThread() { OSILockGlobalMutex(); }
    ~HoldFadeThread() { OSIUnlockGlobalMutex(); }
};
// A time of day of the test's choosing, in seconds since 1970, for a scope.
double gTimeOfDay = 0;
struct FakeTimeOfDay {
    explicit FakeTimeOfDay(double t) {
        gTimeOfDay = t;
        OSISetTimeOfDaySource([] { return gTimeOfDay; });
    }
    ~FakeTimeOfDay() { OSISetTimeOfDaySource(nullptr); }
};
// 22:14:00 UTC on a day in 2023: a minute turns there in every time zone of whole minutes.
constexpr double kMinuteTurn = 1700000040.0;
} // namespace

TEST_F(AppDeskTest, BarLayoutFollowsTheModeLists) {
    EXPECT_EQ(desk->ItemCount(), 2); // no document: main menu and help
    desk->SetBarMode(1);
    ASSERT_EQ(desk->ItemCount(), 17); // 14 on top, 3 below the separator
    const DeskBarItem& first = desk->Item(0);
    EXPECT_EQ(first.rect.left, 2); // x = 8, minus 6
    EXPECT_EQ(first.rect.top, 0);
    EXPECT_EQ(first.rect.bottom, 22);
    EXPECT_EQ(desk->Item(1).rect.left, first.rect.right + 0); // next x = x + w + 12
    const DeskBarItem& layout = desk->Item(14);
    EXPECT_EQ(layout.label.Std(), "Layout");
    EXPECT_EQ(layout.rect.top, 768 - 22);
    EXPECT_EQ(layout.rect.left, 2);
    EXPECT_EQ(layout.restLevel, 80);
    EXPECT_EQ(layout.hoverLevel, 0);
    EXPECT_EQ(desk->Item(5).restLevel, 128);
    EXPECT_EQ(desk->Item(5).hoverLevel, 255);
    desk->SetBarMode(2);
    EXPECT_EQ(desk->ItemCount(), 2);
}

TEST_F(AppDeskTest, SelectionAndHoverFade) {
    HoldFadeThread hold;
    desk->SetBarMode(1);
    HostInputMouseMove(500, 400); // away from the bar
    float now = OSIGetSeconds() + 10;
    desk->SetSelectedItem(12);
    desk->FadeStep(now += 1);
    EXPECT_EQ(desk->Item(12).level, 255);
    desk->SetSelectedItem(3);
    desk->FadeStep(now += 1); // neither was hovered lately: both jump to their rest level
    EXPECT_EQ(desk->Item(12).level, 128);
    EXPECT_EQ(desk->Item(3).level, 255);

    const int tools = FindItem(desk, "Mask");
    ASSERT_GE(tools, 0);
    const OSIRect r = desk->Item(tools).rect;
    HostInputMouseMove(r.left + 2, r.top + 2);
    desk->FadeStep(now += 1);
    EXPECT_EQ(desk->Item(tools).level, 255);
    const float left = now;
    HostInputMouseMove(500, 400);
    desk->FadeStep(now = left + 0.25f); // halfway back: 255 - 127 x 0.5 x ... = 191
    EXPECT_EQ(desk->Item(tools).level, 191);
    desk->FadeStep(now = left + 0.6f);
    EXPECT_EQ(desk->Item(tools).level, 128);
}

TEST_F(AppDeskTest, FadeStepsAreDueOnlyWhileALabelIsLitOrFading) {
    HoldFadeThread hold;
    desk->SetBarMode(1);
    HostInputMouseMove(500, 400);
    float now = OSIGetSeconds() + 100;
    desk->FadeStep(now); // the clock step is taken: the next is due in 0.25 s
    EXPECT_NEAR(desk->FadeStep(now + 0.1f), 0.15f, 1e-3f);
    const int tools = FindItem(desk, "Mask");
    ASSERT_GE(tools, 0);
    const OSIRect r = desk->Item(tools).rect;
    HostInputMouseMove(r.left + 2, r.top + 2);
    EXPECT_LE(desk->FadeStep(now += 0.2f), 0.03f + 1e-4f); // lit under the mouse
    HostInputMouseMove(500, 400);
    EXPECT_LE(desk->FadeStep(now += 0.1f), 0.03f + 1e-4f); // fading back
    desk->FadeStep(now += 0.6f);
    EXPECT_EQ(desk->Item(tools).level, desk->Item(tools).restLevel);
    EXPECT_GT(desk->FadeStep(now += 0.05f), 0.1f); // at rest: only the clock's step
}

TEST_F(AppDeskTest, MinimiseButtonPostsOnlyWhenReleasedInside) {
    const OSIRect button = desk->MinimiseButtonRect();
    EXPECT_EQ(button.left, 1024 - 18);
    OSIEvent e;
    e.where.Set(button.left + 4, button.top + 4);
    e.what = kOSIMouseDown;
    desk->MouseEvent(e);
    e.where.Set(10, 300);
    e.what = kOSIMouseDragged;
    desk->MouseEvent(e);
    e.what = kOSIMouseUp;
    const int queued = OSIPostQueuedCount();
    desk->MouseEvent(e);
    EXPECT_EQ(OSIPostQueuedCount(), queued); // released outside: nothing posted

    e.where.Set(button.left + 4, button.top + 4);
    e.what = kOSIMouseDown;
    desk->MouseEvent(e);
    e.where.Set(10, 300);
    e.what = kOSIMouseDragged;
    desk->MouseEvent(e);
    e.where.Set(button.left + 5, button.top + 5); // back in before the release
    desk->MouseEvent(e);
    e.what = kOSIMouseUp;
    desk->MouseEvent(e);
    EXPECT_EQ(OSIPostQueuedCount(), queued + 1); // the minimise request
}

// The heartbeat notification comes every 0.25 s for a second after the pointer last moved (a
// tool tip may be due); then only the clock is looked at, when its minute turns, and nothing is
// posted.
TEST_F(AppDeskTest, HeartbeatLastsASecondAfterThePointerRests) {
    HoldFadeThread hold;
    FakeTimeOfDay timeOfDay(kMinuteTurn - 30);
    desk->SetBarMode(1);
    HostInputMouseMove(500, 400);
    float now = OSIGetSeconds() + 100;
    // posted(t): the step at t posted the heartbeat.
    const auto posted = [&](float t) {
        OSIClearPostRing();
        const float wait = desk->FadeStep(t);
        return std::pair(OSIPostQueuedCount() > 0, wait);
    };
    EXPECT_TRUE(posted(now).first); // the pointer's first sighting counts as a move
    HostInputMouseMove(510, 400);
    const float moved = now += 0.3f;
    auto [beat, wait] = posted(now);
    EXPECT_TRUE(beat);
    EXPECT_NEAR(wait, 0.25f, 1e-3f);
    EXPECT_TRUE(posted(now += 0.26f).first);
    EXPECT_TRUE(posted(now = moved + 0.9f).first);     // its minute turns 30 s after this look
    std::tie(beat, wait) = posted(now = moved + 1.2f); // rested over a second
    EXPECT_FALSE(beat);
    EXPECT_NEAR(wait, 29.7f, 1e-3f); // the clock's next look, when its minute turns
    std::tie(beat, wait) = posted(now = moved + 2.0f);
    EXPECT_FALSE(beat);
    EXPECT_NEAR(wait, 28.9f, 1e-3f);
    HostInputMouseMove(520, 400); // back at the program: the heartbeat's pace again, at once
    std::tie(beat, wait) = posted(now += 0.1f);
    EXPECT_TRUE(beat);
    EXPECT_NEAR(wait, 0.25f, 1e-3f);
    EXPECT_TRUE(posted(now += 0.26f).first);
    OSIClearPostRing();
}

// At rest the clock's text changes only when its minute turns: the thread sleeps until then and
// repaints the top strip at the turn; a look that finds the text unchanged repaints nothing.
TEST_F(AppDeskTest, AtRestTheClockWaitsForItsMinuteToTurn) {
    HoldFadeThread hold;
    HostInputMouseMove(500, 400);
    FakeTimeOfDay timeOfDay(kMinuteTurn - 1.5);
    const float start = OSIGetSeconds() + 100;
    desk->FadeStep(start); // the pointer's first sighting: a look at the clock
    Paint();
    desk->FadeStep(start + 0.3f); // another look while active: the same text
    EXPECT_FALSE(DeskHasUpdate());
    EXPECT_NEAR(desk->FadeStep(start + 1.4f), 0.4f, 1e-3f); // at rest until the turn
    EXPECT_FALSE(DeskHasUpdate());
    gTimeOfDay = kMinuteTurn + 0.001;
    const float wait = desk->FadeStep(start + 1.801f);
    EXPECT_NEAR(wait, 59.999f, 1e-3f); // the next turn
    HostRect strip;
    ASSERT_TRUE(HostGetUpdateRect(desk->GetHandle(), &strip)); // the new minute shows
    EXPECT_EQ(strip.top, 0);
    EXPECT_EQ(strip.bottom, 20);
}
