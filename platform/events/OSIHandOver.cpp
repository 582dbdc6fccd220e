/*
 * Passes raise requests and document paths between threads through one locked queue.
 * OSIQueueHandOver appends an item and posts a message to the desk, and OSIRunHandOvers then
 * empties the queue in arrival order. The lock covers queue access alone, so new items can arrive
 * while the desk handles one.
 */
#include "platform/events/OSIHandOver.h"

#include <deque>
#include <mutex>

#include "platform/host/Host.h"
#include "platform/windows/OSIWindow.h"

namespace {
struct HandOver {
    bool raise;
    std::string path;
};
std::mutex gLock;
std::deque<HandOver> gQueue;
constexpr size_t kQueueLimit = 16;  // a flood of second starts cannot grow it without end
}  // namespace

void OSIQueueHandOver(bool raise, const std::string& path) {
    {
        std::lock_guard<std::mutex> g(gLock);
        // With 16 items waiting, the next is dropped and no message is posted.
        if (gQueue.size() >= kQueueLimit) return;
        gQueue.push_back({raise, path});
    }
    if (HostWindow* desk = OSIWindow::DeskHandleForPosting())
        HostPostMessage(desk, kOSIHandOverMessage, 0, 0);
}

void OSIRunHandOvers() {
    for (;;) {
        HandOver h;
        {
            std::lock_guard<std::mutex> g(gLock);
            if (gQueue.empty()) return;
            h = std::move(gQueue.front());
            gQueue.pop_front();
        }
        OSIWindow* desk = OSIWindow::FindByFlags(OSIWindow::kDesk);
        if (!desk) return;
        HostWindow* handle = desk->GetHandle();
        if (h.raise) {
            if (HostIsIconic(handle)) HostShowWindow(handle, SW_SHOWMAXIMIZED);
            HostRaiseDesk();
        }
        if (!h.path.empty()) {
            // The path goes with its terminating zero, as the hand-over has always carried it.
            HostCopyData data;
            data.cbData = uint32_t(h.path.size() + 1);
            data.lpData = h.path.c_str();
            // The data and the path live only for this loop pass, so the receiver must copy what
            // it keeps during the call.
            HostSendMessage(handle, WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
        }
    }
}
