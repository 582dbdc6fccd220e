// Program clock in seconds, a two-value stopwatch and the local time of day.
#pragma once
#include "platform/types/OSIString.h"

// Seconds since program start on a monotonic clock.
float OSIGetSeconds();
// Replaces the clock (tests drive time-outs with a clock of their own); null restores it.
void OSISetClockSource(float (*source)());

struct OSIStopwatch {
    float start;
    float last;
    void Start() { start = OSIGetSeconds(); }
    float Elapsed() {
        last = OSIGetSeconds();
        return last - start;
    }
};

// Hours and minutes of the local time, in the locale's form, without seconds.
OSIString OSIGetTimeString();
// Seconds until the text of OSIGetTimeString next changes: until the local minute turns, in
// (0, 60].
float OSISecondsToNextMinute();
// Replaces the time of day, in seconds since 1970 UTC, of the two above (tests); null restores
// the system's.
void OSISetTimeOfDaySource(double (*source)());
