// Drawing brackets, draw bounds and invalidation of OSIWindow.
#include "platform/windows/OSIWindow.h"

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"

namespace {
int gShadowMargin = 0;

OSIRect ToOSI(const HostRect& r) {
    OSIRect o;
    o.Set(r.left, r.top, r.right, r.bottom);
    return o;
}
} // namespace

void OSIWindow::SetDeskShadowMargin(int pixels) {
    gShadowMargin = pixels;
}
int OSIWindow::DeskShadowMargin() {
    return gShadowMargin;
}

// Reopens a content DC for an outer bracket after an inner paint or frame bracket closed.
void OSIWindow::DrawInContentDC() {
    dc_ = HostGetDC(handle_);
    paint_.paint = HostGetClientRect(handle_);
}

// The brackets' count and DC change under the global mutex: a worker drawing in a window
// (a render's bands, its title) and the user-interface thread may open and close brackets
// of one window at the same time, and neither may see the other's DC half changed.
void OSIWindow::BeginDraw() {
    OSIGlobalLock lock;
    if (nesting_ == 0) DrawInContentDC();
    ++nesting_;
}

void OSIWindow::EndDraw() {
    OSIGlobalLock lock;
    if (nesting_ <= 0) return;
    if (--nesting_ == 0) {
        HostReleaseDC(handle_, dc_);
        dc_ = nullptr;
    }
}

void OSIWindow::BeginPaint() {
    OSIGlobalLock lock;
    if (nesting_ > 0) HostReleaseDC(handle_, dc_);
    dc_ = HostBeginPaint(handle_, &paint_);
    ++nesting_;
}

void OSIWindow::EndPaint() {
    OSIGlobalLock lock;
    if (nesting_ <= 0) return;
    --nesting_;
    HostEndPaint(handle_, &paint_);
    dc_ = nullptr;
    if (nesting_ > 0) DrawInContentDC();
}

void OSIWindow::BeginFrameDraw(int) {
    OSIGlobalLock lock;
    if (nesting_ > 0) HostReleaseDC(handle_, dc_);
    dc_ = HostGetWindowDC(handle_);
    ++nesting_;
}

void OSIWindow::EndFrameDraw() {
    OSIGlobalLock lock;
    if (nesting_ <= 0) return;
    --nesting_;
    HostReleaseDC(handle_, dc_);
    dc_ = nullptr;
    if (nesting_ > 0) DrawInContentDC();
}

OSIRect OSIWindow::GetDrawBounds() const {
    return ToOSI(paint_.paint);
}

void OSIWindow::InvalRect(const OSIRect* rect) {
    if (!rect) {
        HostInvalidateRect(handle_, nullptr, false);
        return;
    }
    const HostRect r{rect->left, rect->top, rect->right, rect->bottom};
    HostInvalidateRect(handle_, &r, false);
}

void OSIWindow::InvalDeskBehind() {
    OSIWindow* desk = FindByFlags(kDesk);
    if (!IsVisible() || !desk || desk == this) return;
    const OSIRect f = GetFrameRect();
    HostPoint tl{f.left, f.top}, br{f.right + gShadowMargin, f.bottom + gShadowMargin};
    HostScreenToClient(desk->handle_, &tl);
    HostScreenToClient(desk->handle_, &br);
    const HostRect r{tl.x, tl.y, br.x, br.y};
    HostInvalidateRect(desk->handle_, &r, false);
}

void OSIWindow::EraseContent() {
    foreColor_ = 0x00A0A0A0; // grey 160
    const HostRect all = HostGetClientRect(handle_);
    PaintRect(ToOSI(all));
}

void OSIWindow::DrawNow() {
    OSIEvent e;
    e.what = kOSIUpdateEvent;
    e.window = this;
    BeginDraw();
    Draw(e);
    EndDraw();
}
