// Screen size, centring, and the drag outline, drawn as an overlay of the host's screen so
// that the desk's own pixels never change.
#include "platform/windows/OSIScreen.h"

#include "platform/events/OSIEvent.h"
#include "platform/host/Host.h"
#include "platform/windows/OSIWindow.h"

OSIPoint OSIGetScreenSize() {
    const HostPoint s = HostGetScreenSize();
    OSIPoint p;
    p.Set(s.x, s.y);
    return p;
}

void OSICenterRectOnScreen(OSIRect& rect) {
    const OSIPoint screen = OSIGetScreenSize();
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int left = screen.h / 2 - w / 2, top = screen.v / 2 - h / 2;
    rect.Set(left, top, left + w, top + h);
}

void OSIInvertDeskOutline(const OSIRect& rect) {
    OSIWindow* desk = OSIWindow::FindByFlags(OSIWindow::kDesk);
    if (!desk || !desk->GetHandle()) return;
    // Desk window coordinates to the screen's (the same while the desk sits at the origin).
    const HostRect origin = HostGetWindowRect(desk->GetHandle());
    HostRect r{rect.left, rect.top, rect.right, rect.bottom};
    r.Offset(origin.left, origin.top);
    HostToggleOverlayFrame(r);
    HostToggleOverlayFrame({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

void OSIShowScreen() {
    (void)HostScreen();
}

OSIPoint OSIDragOutlineRect(const OSIRect& rect, int32_t count, const OSIRect* zones) {
    OSIPoint p = OSIGetMouse();
    OSIRect r = rect;
    r.CenterOn(p);
    OSIInvertDeskOutline(r);
    for (OSIPoint q;;) {
        // Every queued step in turn, the release's too: the outline drops where it came up.
        const bool down = OSINextTrackStep(q);
        for (int32_t i = 0; zones && i < count; ++i) {
            if (q.InRect(zones[i])) {
                OSIInvertDeskOutline(r);
                OSIPoint dropped;
                dropped.Set(kOSIDroppedOnZone, kOSIDroppedOnZone);
                return dropped;
            }
        }
        if (q != p) {
            OSIInvertDeskOutline(r);
            p = q;
            r = rect;
            r.CenterOn(p);
            OSIInvertDeskOutline(r);
        }
        if (!down) break;
        // Each poll gives the host a few milliseconds to deliver input instead of spinning.
        OSIPollWait();
    }
    OSIInvertDeskOutline(r);
    OSIPoint corner;
    corner.Set(r.left, r.top);
    return corner;
}
