// The modal tracking loop of the pop-ups.
#include "ui/popups/OSIPopUpWindow.h"

#include <chrono>
#include <thread>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"

namespace {

// Resumes the threads however tracking ends, a throwing pop-up included.
struct SuspendedThreads {
    SuspendedThreads() { OSISuspendAllThreads(); }
    ~SuspendedThreads() { OSIResumeAllThreads(); }
    SuspendedThreads(const SuspendedThreads&) = delete;
    SuspendedThreads& operator=(const SuspendedThreads&) = delete;
};

// Every pass waits, even while unread input keeps the host from blocking.
void WaitBetweenPolls() {
    const auto start = std::chrono::steady_clock::now();
    OSIPollWait();
    const auto rest = std::chrono::milliseconds(kOSIPollWaitMs) -
                      (std::chrono::steady_clock::now() - start);
    if (rest.count() > 0) std::this_thread::sleep_for(rest);
}

} // namespace

OSIPopUpWindow::OSIPopUpWindow() : OSIWindow(0, kPopUpFlags) {}

OSIPopUpWindow::~OSIPopUpWindow() = default;

void OSIPopUpWindow::SendEvent(int16_t code) {
    OSIEvent event;
    event.SetNull();
    event.what = code;
    event.where = mouse_;
    GlobalToLocal(event.where);
    BeginDraw();
    MouseEvent(event);
    EndDraw();
}

void OSIPopUpWindow::PollStep() {
    WaitBetweenPolls();
    mouse_ = OSIGetMouse();
    SendEvent(mouse_ != previousMouse_ ? kOSIMouseDragged : kOSIMouseHeld);
    previousMouse_ = mouse_;
}

void OSIPopUpWindow::FlushInput() {
    OSIFlushMouseAndKeyInput();
}

int32_t OSIPopUpWindow::Track() {
    SuspendedThreads suspended;
    startTime_ = OSIGetSeconds();
    mouse_ = OSIGetMouse();
    previousMouse_ = mouse_;
    SendEvent(kOSIMouseDown);
    // The button's state is polled, so a release (or a whole click) can come and go between two
    // passes: the counts say it happened, and the release's own point says where.
    OSIButtonHistory seen = OSIGetButtonHistory();
    while (OSIIsMouseButtonDown() && OSIGetButtonHistory().releases == seen.releases && !Ending())
        PollStep();
    FollowRelease(seen);
    FlushInput();
    if (GetChoice() == -1 && OSIGetSeconds() - startTime_ < kClickSeconds && !Ending()) {
        // The press only opened the pop-up: follow the mouse until the next click ends.
        seen = OSIGetButtonHistory();
        while (!OSIIsMouseButtonDown() && OSIGetButtonHistory().presses == seen.presses &&
               !Ending())
            PollStep();
        FlushInput();
        while (OSIIsMouseButtonDown() && OSIGetButtonHistory().releases == seen.releases &&
               !Ending())
            PollStep();
        FollowRelease(seen);
        FlushInput();
    }
    if (Ending()) {
        // The session ends: the pop-up lets go as if the button came up off it, choosing
        // nothing, beside its left edge so that no row is hit and nothing scrolls.
        const OSIRect frame = GetFrameRect();
        mouse_.Set(frame.left - 1, (frame.top + frame.bottom) / 2);
        SendEvent(kOSIMouseDragged);
    } else if (OSIGetButtonHistory().releases == seen.releases) {
        mouse_ = OSIGetMouse();
    }
    SendEvent(kOSIMouseUp);
    return GetChoice();
}

bool OSIPopUpWindow::Ending() {
    return HostSessionEndRequested();
}

void OSIPopUpWindow::FollowRelease(const OSIButtonHistory& before) {
    const OSIButtonHistory now = OSIGetButtonHistory();
    if (now.releases == before.releases) return;
    // Where the button came up, whatever the pointer did after.
    mouse_ = now.releasedAt;
    SendEvent(mouse_ != previousMouse_ ? kOSIMouseDragged : kOSIMouseHeld);
    previousMouse_ = mouse_;
}
