/*
 * Supplies elapsed seconds from a steady clock and local time of day from the system clock. Either
 * can be replaced by a function pointer, consulted on each call, so a change takes effect at once.
 * The time text and the wait for the next minute share one time source and therefore agree.
 */
#include "platform/events/OSIClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {
const auto gProgramStart = std::chrono::steady_clock::now();
float (*gSource)() = nullptr;
double (*gTimeOfDay)() = nullptr;

double TimeOfDay() {
    if (gTimeOfDay) return gTimeOfDay();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

// The local time at t seconds since 1970; false when it cannot be had.
bool LocalTime(double t, std::tm* local) {
    // Floor rather than a plain cast, which would round times before 1970 upwards: -0.5 belongs to
    // second -1.
    const auto whole = std::time_t(std::floor(t));
    return localtime_r(&whole, local) != nullptr;
}
} // namespace

void OSISetClockSource(float (*source)()) {
    gSource = source;
}

float OSIGetSeconds() {
    if (gSource) return gSource();
    const auto elapsed = std::chrono::steady_clock::now() - gProgramStart;
    return float(std::chrono::duration<double>(elapsed).count());
}

void OSISetTimeOfDaySource(double (*source)()) {
    gTimeOfDay = source;
}

OSIString OSIGetTimeString() {
    OSIString s;
    std::tm local{};
    if (!LocalTime(TimeOfDay(), &local)) return s;
    char buf[256];
    if (std::strftime(buf, sizeof buf, "%H:%M", &local) == 0) return s;
    s.SetCString(buf);
    return s;
}

float OSISecondsToNextMinute() {
    const double t = TimeOfDay();
    std::tm local{};
    if (!LocalTime(t, &local)) return 60;
    // A leap second (:60) ends with its minute as well.
    const int second = std::min(local.tm_sec, 59);
    // At second 42 with t ending in .25 this gives 17.75.
    return float(60 - second - (t - std::floor(t)));
}
