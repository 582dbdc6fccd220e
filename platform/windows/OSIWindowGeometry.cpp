// Window geometry: frame kinds, content and frame rectangles, placement, coordinate
// conversion, part hit-testing and the close-box press.
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/windows/OSIFrameKinds.h"
#include "platform/windows/OSIWindowFrame.h"
#include "platform/windows/OSIScreen.h"
#include "platform/windows/OSIWindow.h"

// Relates a window's content area to its frame and to the screen. The bar height and border of the
// window's kind are the link: ContentToFrame adds them, FrameToContent takes them off, and sizing,
// placing and hit-testing build on the same figures. Sizes and positions passed in describe the
// content, while the host is given the outer rectangle. TrackCloseBox follows a press by asking
// FindPart at each step and keeping kClosePressed in line with the answer.
void OSIWindow::ContentToFrame(OSIRect& r) const {
    const OSIFrameKind& k = OSIGetFrameKind(Kind());
    r.top = int16_t(r.top - k.barHeight);
    r.Inset(-k.border, -k.border);
}

// The exact inverse of ContentToFrame: with a bar of 20 and a border of 1, frame 99, 79, 301, 251
// gives content 100, 100, 300, 250.
void OSIWindow::FrameToContent(OSIRect& r) const {
    const OSIFrameKind& k = OSIGetFrameKind(Kind());
    r.top = int16_t(r.top + k.barHeight);
    r.Inset(k.border, k.border);
}

OSIPoint OSIWindow::GetSize() const {
    const HostRect c = HostGetClientRect(handle_);
    OSIPoint p;
    p.Set(c.Width(), c.Height());
    return p;
}

void OSIWindow::SetSize(OSIPoint size) {
    OSIRect extra;
    // Growing an empty rectangle yields what the frame adds: a bar of 20 and a border of 1 add 2
    // to the width and 22 to the height.
    ContentToFrame(extra);
    HostSetWindowPos(handle_, nullptr, 0, 0, size.h + (extra.right - extra.left),
                     size.v + (extra.bottom - extra.top), SWP_NOMOVE | SWP_NOZORDER);
}

void OSIWindow::MoveTo(OSIPoint& position) {
    // A horizontal position of -32000 asks for automatic placement: vertical 0 centres the window
    // and 1 centres it, then raises it.
    if (position.h == -32000) {
        const OSIPoint size = GetSize();
        OSIRect r;
        r.Set(0, 0, size.h, size.v);
        if (position.v == 0 || position.v == 1) {
            OSICenterRectOnScreen(r);
            // Moves the top up by a third of its distance: a top of 300 becomes 200.
            if (position.v == 1) r.Offset(0, 2 * r.top / 3 - r.top);
        }
        position.Set(r.left, r.top);
    }
    const OSIFrameKind& k = OSIGetFrameKind(Kind());
    // Keeps the content top at moveTitle + 3 or lower on the screen: with moveTitle 20, a position
    // of 10 becomes 23. The caller's variable receives the adjusted place.
    if (position.v - k.moveTitle <= 3) position.v = int16_t(k.moveTitle + 3);
    HostSetWindowPos(handle_, nullptr, position.h - k.border, position.v - k.barHeight - k.border,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

OSIPoint OSIWindow::GetContentOrigin() const {
    HostPoint p;
    HostClientToScreen(handle_, &p);
    OSIPoint o;
    o.Set(p.x, p.y);
    return o;
}

OSIRect OSIWindow::GetFrameRect() const {
    const OSIPoint o = GetContentOrigin(), size = GetSize();
    OSIRect r;
    // The frame is worked out from the client area and the kind's measures, so it follows the
    // program's own frame.
    r.Set(o.h, o.v, o.h + size.h, o.v + size.v);
    ContentToFrame(r);
    return r;
}

void OSIWindow::GlobalToLocal(OSIPoint& p) const {
    HostPoint h{p.h, p.v};
    HostScreenToClient(handle_, &h);
    p.Set(h.x, h.y);
}

void OSIWindow::LocalToGlobal(OSIPoint& p) const {
    HostPoint h{p.h, p.v};
    HostClientToScreen(handle_, &h);
    p.Set(h.x, h.y);
}

int16_t OSIWindow::FindPart(OSIPoint global) const {
    const OSIPoint o = GetContentOrigin(), size = GetSize();
    OSIRect content;
    content.Set(o.h, o.v, o.h + size.h, o.v + size.v);
    // Content is tested first, so a point inside it can only be content or grow corner.
    if (global.InRect(content)) {
        if (flags_ & kGrowCorner) {
            const OSIPoint screen = OSIGetScreenSize();
            // The corner scales with the screen: 1024 by 768 gives 10 and 5, and double that gives
            // 20 and 10. The wide and tall rectangles together form an L shape.
            const int a = screen.h * 10 / 1024, b = screen.v * 5 / 768;
            OSIRect wide, tall;
            wide.Set(content.right - a, content.bottom - b, content.right, content.bottom);
            tall.Set(content.right - b, content.bottom - a, content.right, content.bottom);
            if (global.InRect(wide) || global.InRect(tall)) return kPartGrowCorner;
        }
        return kPartContent;
    }
    const OSIFrameKind& k = OSIGetFrameKind(Kind());
    if ((flags_ & kCloseBox) && k.closeBox) {
        // The kind's rectangle is relative to the content origin; a copy is shifted so the shared
        // entry stays unchanged.
        OSIRect box = k.closeRect;
        box.Offset(o.h, o.v);
        if (global.InRect(box)) return kPartCloseBox;
    }
    OSIRect frame = content;
    ContentToFrame(frame);
    return global.InRect(frame) ? kPartFrame : kPartNone;
}

// Redraws the close box alone in a frame bracket of its own, so each change shows at once.
void OSIWindow::DrawCloseBoxNow() {
    OSILockGlobalMutex();
    BeginFrameDraw(0);
    OSIWindowFrame frame;
    frame.Init(this);
    // Draw makes this visibility check for a full frame; calling DrawCloseBox directly needs its
    // own.
    if (IsVisible()) frame.DrawCloseBox();
    EndFrameDraw();
    OSIUnlockGlobalMutex();
}

bool OSIWindow::TrackCloseBox() {
    if (!HostGetWindowDC(handle_)) return false;
    HostReleaseDC(handle_, HostGetWindowDC(handle_));
    // The press is taken to have begun on the box, so it shows as pressed at once.
    bool inside = true;
    flags_ |= kClosePressed;
    DrawCloseBoxNow();
    // Queued steps in turn, so that the release counts where the button came up; a release
    // that was never seen (a quick click) leaves the last answer.
    for (OSIPoint at;;) {
        bool queued = false;
        const bool down = OSINextTrackStep(at, &queued);
        if (!HostIsWindow(handle_)) return false;
        if (!down && !queued) break;
        const bool now = FindPart(at) == kPartCloseBox;
        // Redraws happen only when the pointer crosses the box's edge.
        if (now != inside) {
            inside = now;
            if (inside)
                flags_ |= kClosePressed;
            else
                flags_ &= ~kClosePressed;
            DrawCloseBoxNow();
        }
        // The release is tested after its position was judged, so letting go outside the box
        // returns false.
        if (!down) break;
        // Polling waits a little per pass and keeps host input flowing.
        OSIPollWait();
    }
    // The box goes back to its normal look whatever the answer; closing the window is left to the
    // caller.
    flags_ &= ~kClosePressed;
    DrawCloseBoxNow();
    return inside;
}
