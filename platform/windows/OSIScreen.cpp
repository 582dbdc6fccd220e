#include "platform/windows/OSIScreen.h"

#include "platform/host/Host.h"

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
