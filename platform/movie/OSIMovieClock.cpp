/*
 * Chooses the clock for movie playback: an installed one, which is borrowed and not owned, or else
 * a steady clock counting from the first OSIGetMovieClock call.
 */
#include "platform/movie/OSIMovieClock.h"

#include <chrono>

namespace {
class SystemClock final : public OSIMovieClock {
public:
    double Now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

OSIMovieClock* gInstalled = nullptr;
} // namespace

OSIMovieClock& OSIGetMovieClock() {
    static SystemClock system;
    return gInstalled ? *gInstalled : system;
}

void OSISetMovieClock(OSIMovieClock* clock) {
    gInstalled = clock;
}
