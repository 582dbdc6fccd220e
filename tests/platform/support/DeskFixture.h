// A started host with the window class and a desk covering the screen, and a window that
// records every call the platform layer makes into it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/host/Host.h"
#include "platform/windows/OSIWindow.h"

// Starts a host with a desk for a test and records the calls its windows receive. Tests add
// windows, queue input and run passes of gOSIEvent through Pump or Drain. The windows log the
// events they get in order of arrival, and tests compare that log as names or mouse codes.
// StartDesk must succeed before the other helpers are used.
struct Call {
    std::string name;
    int16_t what = 0;
    OSIPoint where;
    int32_t message = 0;
};

class RecordingWindow : public OSIWindow {
public:
    RecordingWindow(uint32_t flags, uint32_t colour = 0x00406080)
        : OSIWindow(0, flags), colour_(colour) {}

    void Notify(OSIEvent& e) override { Record("Notify", e); }
    void MouseEvent(OSIEvent& e) override { Record("Mouse", e); }
    void MouseMoved(OSIEvent& e) override { Record("Moved", e); }
    void MouseEnter(OSIEvent& e) override { Record("Enter", e); }
    void MouseLeave(OSIEvent& e) override { Record("Leave", e); }
    // Unlike the event overrides, this one logs and then hands the call on, so the base class
    // still does its own work on activation.
    void Activate(bool active) override {
        calls.push_back({active ? "Activate" : "Deactivate", 0, OSIPoint(), 0});
        OSIWindow::Activate(active);
    }
    // Paints are counted in draws and kept out of calls, so a repaint never disturbs the lists
    // that tests compare.
    void Draw(OSIEvent&) override {
        ++draws;
        HostFillRect(GetDC(), HostGetClientRect(GetHandle()), colour_);
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const Call& c : calls)
            n.push_back(c.name);
        return n;
    }
    std::vector<int16_t> MouseCodes() const {
        std::vector<int16_t> codes;
        for (const Call& c : calls)
            if (c.name == "Mouse") codes.push_back(c.what);
        return codes;
    }

    std::vector<Call> calls;
    int draws = 0;

private:
    void Record(const char* name, const OSIEvent& e) {
        calls.push_back({name, e.what, e.where, e.message});
    }
    uint32_t colour_;
};

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override { StartDesk(HostBackendKind::kHeadless); }

    // Headless runs get a fixed 1024 x 768 screen, on which the centring tests depend; for other
    // kinds the desk takes the size the host reports. A failed start leaves started_ false and
    // desk null without failing an assertion, so the caller can skip the test.
    void StartDesk(HostBackendKind kind) {
        started_ = HostStartup(kind, kind == HostBackendKind::kHeadless ? 1024 : 0,
                               kind == HostBackendKind::kHeadless ? 768 : 0);
        if (!started_) return;
        HostSetIdleWake(2);
        ASSERT_EQ(OSIRegisterWindowClass(), 0);
        desk = new RecordingWindow(OSIWindow::kDesk | 3, 0x00303030);
        const HostPoint screen = HostGetScreenSize();
        OSIPoint size;
        size.Set(screen.x, screen.y);
        desk->SetSize(size);
        desk->Show(true);
    }

    void TearDown() override {
        if (!started_) return;
        OSIKillAllThreads();
        OSIUnregisterWindowClass();
        HostShutdown();
    }

    // A window of the given kind with content clicks, shown, content at (h, v) of w x h.
    RecordingWindow* MakeWindow(int left, int top, int width, int height, uint32_t flags,
                                uint32_t colour) {
        auto* w = new RecordingWindow(flags | OSIWindow::kContentClicks, colour);
        OSIPoint size;
        size.Set(width, height);
        w->SetSize(size);
        OSIPoint at;
        at.Set(left, top);
        // MoveTo may push a corner that is too near the top of the screen further down; the
        // adjusted point is dropped here.
        w->MoveTo(at);
        w->Show(true);
        return w;
    }

    void Pump(int passes) {
        for (int i = 0; i < passes; ++i)
            gOSIEvent.GetNext();
    }

    // Passes until nothing is queued any more (input, posts, paints).
    void Drain() {
        HostMsg m;
        // The cap ends the loop even if handling one message keeps queuing another.
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i)
            gOSIEvent.GetNext();
    }

    void MoveMouse(int h, int v) {
        HostInputMouseMove(h, v);
        Drain();
    }

    bool started_ = false;
    RecordingWindow* desk = nullptr;
};
