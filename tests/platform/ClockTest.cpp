#include <gtest/gtest.h>

#include <thread>

#include "platform/events/OSIClock.h"

TEST(Clock, StopwatchKeepsItsStartAndLastReading) {
    OSIStopwatch w;
    w.Start();
    const float first = w.Elapsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const float second = w.Elapsed();
    EXPECT_GE(first, 0.0f);
    EXPECT_GT(second, first);
    EXPECT_GE(second, 0.015f);
    EXPECT_EQ(w.last - w.start, second);
}

TEST(Clock, SecondsCountFromProgramStart) {
    // Monotonic and small: counted from start, not from boot.
    const float a = OSIGetSeconds();
    const float b = OSIGetSeconds();
    EXPECT_LE(a, b);
    EXPECT_LT(b, 3600.0f);
    const std::string t = OSIGetTimeString().Std();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[2], ':');
}

// The time of day's text and the seconds until it changes, on a time of day of the test's own.
TEST(Clock, TimeOfDayTextChangesWhenItsMinuteTurns) {
    static double t;
    OSISetTimeOfDaySource([] { return t; });
    // 22:14:00 UTC on a day in 2023: a minute turns there in every time zone of whole minutes.
    constexpr double kTurn = 1700000040.0;
    const struct {
        double at; // seconds from the turn
        float wait;
    } cases[] = {{0, 60}, {-0.25, 0.25}, {-59.5, 59.5}, {29.5, 30.5}, {59.999, 0.001f}};
    for (const auto& c : cases) {
        t = kTurn + c.at;
        EXPECT_NEAR(OSISecondsToNextMinute(), c.wait, 1e-3f) << c.at;
    }
    t = kTurn - 0.001;
    const std::string before = OSIGetTimeString().Std();
    t = kTurn - 59.999;
    EXPECT_EQ(OSIGetTimeString().Std(), before); // the same minute
    t = kTurn;
    const std::string after = OSIGetTimeString().Std();
    EXPECT_NE(after, before);
    t = kTurn + 59.999;
    EXPECT_EQ(OSIGetTimeString().Std(), after);
    OSISetTimeOfDaySource(nullptr);
    EXPECT_EQ(OSIGetTimeString().Std().size(), 5u); // the system's time of day again
}
