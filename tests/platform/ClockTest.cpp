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
