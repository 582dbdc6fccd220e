// Tool-tip timing and the tip window.
#include "platform/events/OSIToolTip.h"

#include <atomic>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"

namespace {
int32_t gEnabled = 0;
OSIPoint gLastPoint;
// Read by the desk's fade thread, which keeps the main loop's heartbeat while a tip may come.
std::atomic<float> gLastTime{0};
OSIToolTipWindow* gCurrent = nullptr;

OSIColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
    OSIColor c;
    c.Set(r, g, b);
    return c;
}
} // namespace

void OSIToolTipIdle(OSIEvent& event, const OSIString& text) {
    if (!gEnabled) return;
    const float now = OSIGetSeconds();
    if (event.where != gLastPoint) {
        OSIToolTipWindow::Hide();
        gLastPoint = event.where;
        gLastTime = now;
        return;
    }
    if (now <= gLastTime.load() + kOSIToolTipDelay) {
        OSIToolTipWindow::Hide();
        return;
    }
    OSIToolTipWindow::Show(event.where, text);
}

void OSIToolTipReset() {
    if (gEnabled) {
        gLastTime = OSIGetSeconds();
        OSIWakeSleepingThreads(); // a waiting heartbeat takes up its pace again
    }
    OSIToolTipWindow::Hide();
}

float OSIToolTipLastInput() {
    return gLastTime.load();
}

void OSIEnableToolTips(int32_t enabled) {
    gEnabled = enabled;
    OSIToolTipWindow::Hide();
}

int32_t OSIToolTipsEnabled() {
    return gEnabled;
}

OSIToolTipWindow* OSIToolTipWindow::Current() {
    return gCurrent;
}

void OSIToolTipWindow::Show(OSIPoint position, const OSIString& text) {
    if (gCurrent && gCurrent->GetContentOrigin() == position && gCurrent->text_ == text) return;
    Hide();
    if (text.IsEmpty()) return;
    gCurrent = OSICreate<OSIToolTipWindow>(position, text);
}

void OSIToolTipWindow::Hide() {
    if (!gCurrent) return;
    delete gCurrent; // clears gCurrent
    OSIUpdateWindow(nullptr);
}

OSIToolTipWindow::OSIToolTipWindow(OSIPoint position, const OSIString& text)
    : OSIWindow(0, 3), text_(text) {
    MoveTo(position);
    BeginDraw();
    const int32_t width = StringWidth(text_, 0);
    EndDraw();
    OSIPoint size;
    size.Set(width + 8, 13);
    SetSize(size);
    OSIWindow::Show(true);
    OSIUpdateWindow(this);
}

OSIToolTipWindow::~OSIToolTipWindow() {
    // Windows left at shutdown are deleted by the window list; the pointer must not outlive
    // its tip either way.
    if (gCurrent == this) gCurrent = nullptr;
    // Hidden while it still passes keys on: the base's teardown no longer knows that, and would
    // take the tip for the front window and activate the one behind it anew (which selects the
    // whole text of its focused field, so the next letter typed replaces the first).
    OSIWindow::Show(false);
}

void OSIToolTipWindow::Draw(OSIEvent&) {
    SetForeColor(Rgb(255, 255, 0));
    const OSIPoint size = GetSize();
    OSIRect all;
    all.Set(0, 0, size.h, size.v);
    PaintRect(all);
    SetForeColor(Rgb(0, 0, 0));
    DrawString(4, 1, text_, 0);
}
