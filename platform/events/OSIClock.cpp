#include "platform/events/OSIClock.h"

#include <chrono>
#include <ctime>

namespace {
const auto gProgramStart = std::chrono::steady_clock::now();
float (*gSource)() = nullptr;
} // namespace

void OSISetClockSource(float (*source)()) {
    gSource = source;
}

float OSIGetSeconds() {
    if (gSource) return gSource();
    const auto elapsed = std::chrono::steady_clock::now() - gProgramStart;
    return float(std::chrono::duration<double>(elapsed).count());
}

OSIString OSIGetTimeString() {
    OSIString s;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return s;
    char buf[256];
    if (std::strftime(buf, sizeof buf, "%H:%M", &local) == 0) return s;
    s.SetCString(buf);
    return s;
}
