// Window timers: due times on the monotonic clock, handed out by the message queue as WM_TIMER
// when it has nothing else to give.
#include <algorithm>

#include "platform/host/HostCoreImpl.h"

using namespace hostcore;

bool HostSetTimer(HostWindow* window, uintptr_t id, int milliseconds) {
    if (!gCore || !Live(window)) return false;
    Core& c = *gCore;
    const int period = std::max(milliseconds, 1);
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(period);
    for (Core::Timer& t : c.timers)
        if (t.window == window && t.id == id) {
            t.periodMs = period;
            t.due = due;
            return true;
        }
    c.timers.push_back({window, id, period, due});
    return true;
}

void HostKillTimer(HostWindow* window, uintptr_t id) {
    if (!gCore) return;
    std::erase_if(gCore->timers,
                  [&](const Core::Timer& t) { return t.window == window && t.id == id; });
}

namespace hostcore {

bool TakeDueTimer(HostMsg* msg) {
    Core& c = *gCore;
    const auto now = std::chrono::steady_clock::now();
    for (Core::Timer& t : c.timers)
        if (t.due <= now) {
            // One message for any number of missed periods; the next is a period from now.
            t.due = now + std::chrono::milliseconds(t.periodMs);
            *msg = {t.window, WM_TIMER, t.id, 0};
            // Rotate so that a short timer cannot starve the others.
            std::rotate(c.timers.begin(), c.timers.begin() + (&t - c.timers.data()) + 1,
                        c.timers.end());
            return true;
        }
    return false;
}

int MsUntilNextTimer() {
    Core& c = *gCore;
    if (c.timers.empty()) return -1;
    auto next = c.timers.front().due;
    for (const Core::Timer& t : c.timers)
        next = std::min(next, t.due);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          next - std::chrono::steady_clock::now())
                          .count();
    return int(std::max<long long>(left, 0));
}

} // namespace hostcore
