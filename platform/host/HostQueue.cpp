// The message queue of the user-interface thread: posting from any thread, waiting with the
// idle wake, default message handling.
#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/host/HostCoreImpl.h"

using namespace hostcore;

// Delivers the next message by priority: posted ones, then input, then a pending paint, then a due
// timer. With none of these it presents the screen and blocks in the back end until something
// arrives. Posting is guarded by queueMutex and followed by a wake of the back end, so another
// thread can end the wait. Paint messages are not queued but found from the windows' update flags
// each time. Dispatching leads through HostSendMessage to the window's procedure, which can fall
// back on HostDefWindowProc.
bool HostGetMessage(HostMsg* msg) {
    if (!gCore) return false;
    Core& c = *gCore;
    const bool timed = c.idleWakeMs > 0;
    // Fixed once per call, so events that yield no message do not push the idle wake back.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(c.idleWakeMs, 0));
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(c.queueMutex);
            if (!c.posted.empty()) {
                *msg = c.posted.front();
                c.posted.pop_front();
                // WM_QUIT ends the caller's loop with false; msg is filled all the same, and
                // wParam holds the exit code.
                return msg->message != WM_QUIT;
            }
        }
        c.backend->Pump();
        if (!c.input.empty()) {
            const InputEvent ev = c.input.front();
            c.input.pop_front();
            // An event may translate to nothing. It is used up, and the search restarts with the
            // posted messages.
            if (TranslateInput(ev, msg)) return true;
            continue;
        }
        // The same window is found again until HostBeginPaint clears its flag, so a WM_PAINT
        // handler has to call it.
        if (c.desk)
            if (HostWindow* w = FindUpdate(c.desk)) {
                *msg = {w, WM_PAINT, 0, 0};
                return true;
            }
        if (TakeDueTimer(msg)) return true;
        // Nothing left to do: show what was drawn before blocking.
        Present();
        const int timer = MsUntilNextTimer();
        if (!timed) {
            c.backend->Wait(timer < 0 ? -1 : std::max(timer, 1));
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        // The idle wake is an empty message with a null window, which HostDispatchMessage ignores.
        if (now >= deadline) {
            *msg = {};
            return true;
        }
        long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // Waits for whichever comes first: with 380 ms left and a timer due in 16, the wait is 16.
        // A remainder under a millisecond truncates to 0 and is raised to 1.
        if (timer >= 0) left = std::min<long long>(left, timer);
        c.backend->Wait(int(std::max<long long>(left, 1)));
    }
}

// Does not block, present the screen or look at timers. WM_QUIT is returned as true like any other
// message, so the caller must check for it.
bool HostPeekMessage(HostMsg* msg, bool remove) {
    if (!gCore) return false;
    Core& c = *gCore;
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        if (!c.posted.empty()) {
            *msg = c.posted.front();
            if (remove) c.posted.pop_front();
            return true;
        }
    }
    c.backend->Pump();
    while (!c.input.empty()) {
        const InputEvent ev = c.input.front();
        if (!remove) {
            // Peeking at input would run hit tests; report it as pending work only.
            *msg = {};
            return true;
        }
        c.input.pop_front();
        if (TranslateInput(ev, msg)) return true;
    }
    // A paint is reported whatever remove says; nothing is taken from a queue, and the update
    // stays pending.
    if (c.desk)
        if (HostWindow* w = FindUpdate(c.desk)) {
            *msg = {w, WM_PAINT, 0, 0};
            return true;
        }
    return false;
}

// Both ends of the range are included, and messages for all windows are affected.
void HostRemoveMessages(uint32_t first, uint32_t last) {
    if (!gCore) return;
    Core& c = *gCore;
    const auto inRange = [&](const HostMsg& m) { return m.message >= first && m.message <= last; };
    c.backend->Pump();
    // Input becomes messages now, so that the range decides what goes; the rest joins the
    // posted queue behind what is already there, keeping its order.
    std::deque<HostMsg> kept;
    while (!c.input.empty()) {
        const InputEvent ev = c.input.front();
        c.input.pop_front();
        HostMsg m;
        if (TranslateInput(ev, &m) && !inRange(m)) kept.push_back(m);
    }
    // Taken only after pumping and translating: the mutex is not recursive, and HostPostMessage
    // locks it too.
    std::lock_guard<std::mutex> lock(c.queueMutex);
    c.posted.erase(std::remove_if(c.posted.begin(), c.posted.end(), inRange), c.posted.end());
    c.posted.insert(c.posted.end(), kept.begin(), kept.end());
}

intptr_t HostDispatchMessage(const HostMsg& msg) {
    if (!msg.window) return 0;
    return HostSendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
}

intptr_t HostSendMessage(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // A posted message can outlive its window; such a message is dropped here with result 0.
    if (!Live(w)) return 0;
    return w->proc(w, message, wParam, lParam);
}

intptr_t HostDefWindowProc(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!Live(w)) return 0;
    Core& c = *gCore;
    switch (message) {
    case WM_NCHITTEST: {
        const HostPoint pt{HostPointX(lParam), HostPointY(lParam)};
        // Screen coordinates are tested against the whole window first; what is inside it but
        // outside the client area counts as caption.
        if (!HostGetWindowRect(w).Contains(pt)) return HTNOWHERE;
        HostPoint local = pt;
        HostScreenToClient(w, &local);
        return HostGetClientRect(w).Contains(local) ? HTCLIENT : HTCAPTION;
    }
    case WM_SETTEXT:
        // lParam points to a std::string that must still exist when the message is handled.
        if (lParam) w->text = *reinterpret_cast<const std::string*>(lParam);
        return 1;
    case WM_ERASEBKGND: {
        HostDC* dc = reinterpret_cast<HostDC*>(wParam);
        if (dc) HostFillRect(dc, HostGetClientRect(w), w->background);
        return 1;
    }
    case WM_PAINT: {
        HostPaint ps;
        // An empty paint still clears the update; without it HostGetMessage would return this
        // window's WM_PAINT again and again.
        HostBeginPaint(w, &ps);
        HostEndPaint(w, &ps);
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == uintptr_t(HTCAPTION) || wParam == uintptr_t(HTBOTTOMRIGHT)) {
            c.drag = wParam == uintptr_t(HTCAPTION) ? DragMode::kMove : DragMode::kSize;
            c.dragWindow = w;
            // The starting point and rectangle are saved together as the reference for the drag.
            c.dragStart = {HostPointX(lParam), HostPointY(lParam)};
            c.dragRect = w->rect;
            c.dragLimits = {};
            // The window may fill in its size limits during this call.
            HostSendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&c.dragLimits));
            // The left button may no longer be down by now, in which case the drag is cancelled.
            if (!c.keys[VK_LBUTTON]) c.drag = DragMode::kNone;
        }
        return 0;
    default:
        return 0;
    }
}

bool HostPostMessage(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Core* c = gCore;
    if (!c) return false;
    {
        std::lock_guard<std::mutex> lock(c->queueMutex);
        // Checked under the same lock as the insertion. A full queue refuses the message, and the
        // caller learns of it through false.
        if (!c->live.count(w) || c->posted.size() >= size_t(kHostQueueLimit)) return false;
        c->posted.push_back({w, message, wParam, lParam});
    }
    // Called after the lock is released, so the woken thread can take it at once.
    c->backend->Wake();
    return true;
}

void HostPostQuitMessage(int code) {
    Core* c = gCore;
    if (!c) return;
    {
        std::lock_guard<std::mutex> lock(c->queueMutex);
        // Skips the window check and the queue limit, so quitting works even with a full queue.
        c->posted.push_back({nullptr, WM_QUIT, uintptr_t(code), 0});
    }
    c->backend->Wake();
}

void HostRequestSessionEnd() {
    if (!gCore) return;
    // Set before WM_CLOSE is posted, so its handler already sees the request.
    gCore->sessionEnd = true;
    if (gCore->desk) HostPostMessage(gCore->desk, WM_CLOSE, 0, 0);
}

bool HostSessionEndRequested() {
    return gCore && gCore->sessionEnd;
}

bool HostTakeSessionEnd() {
    if (!gCore) return false;
    // Reads and clears in one step, so one request is reported once.
    const bool was = gCore->sessionEnd;
    gCore->sessionEnd = false;
    return was;
}

void HostSetIdleWake(int milliseconds) {
    // Zero or less turns the idle wake off. HostGetMessage reads the value on entry, so a change
    // applies from its next call.
    if (gCore) gCore->idleWakeMs = std::max(milliseconds, 0);
}

void HostWaitInput(int milliseconds) {
    if (!gCore) return;
    Core& c = *gCore;
    // Drawing is shown before the wait, as in HostGetMessage.
    Present();
    c.backend->Pump();
    if (c.pumpHook) c.pumpHook();
    // Returns at once when work is already there; events and messages stay queued for the next
    // fetch.
    if (!c.input.empty()) return;
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        if (!c.posted.empty()) return;
    }
    c.backend->Wait(std::max(milliseconds, 1));
    // Collects the events that ended the wait, so the caller finds them in the input queue.
    c.backend->Pump();
}
