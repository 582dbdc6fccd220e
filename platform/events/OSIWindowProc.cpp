// The window procedure: the messages the pump, the post ring, z-order, geometry and mouse
// input need. Focus, activation, frames and the remaining messages join it with the window
// frames and accelerators.
#include "platform/events/OSIWindowProc.h"

#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/windows/OSIWindow.h"

namespace {

OSIRect ToOSI(const HostRect& r) {
    OSIRect o;
    o.Set(r.left, r.top, r.right, r.bottom);
    return o;
}

// A window may take mouse input unless the front window's family is modal and another.
bool ModalRefuses(OSIWindow* w) {
    OSIWindow* front = OSIWindow::GetFront(true);
    if (!front) return true;
    OSIWindow* root = front->GetRoot();
    return (root->GetFlags() & OSIWindow::kModal) && root != w->GetRoot();
}

intptr_t HitTest(OSIWindow* w, intptr_t lParam) {
    if (w->GetKeyTarget() != w) return HTTRANSPARENT;
    if (ModalRefuses(w)) return HTERROR;
    OSIPoint p;
    p.Set(HostPointX(lParam), HostPointY(lParam));
    switch (w->FindPart(p)) {
    case OSIWindow::kPartContent:
    case OSIWindow::kPartCloseBox:
        return HTCLIENT;
    case OSIWindow::kPartGrowCorner:
        return HTBOTTOMRIGHT;
    case OSIWindow::kPartFrame:
        return HTCAPTION;
    default:
        return HTNOWHERE;
    }
}

void MouseDown(OSIWindow* w) {
    OSIToolTipResetHook();
    OSIEvent& e = gOSIEvent;
    e.what = kOSINullEvent;
    e.when = OSIGetSeconds();
    e.message = 0;
    e.where = OSIGetMouse();
    e.modifiers = OSIGetModifiers();
    e.control = nullptr;
    e.window = w;
    const int16_t part = w->FindPart(e.where);
    if (part == OSIWindow::kPartCloseBox) {
        if (w->TrackCloseBox()) {
            w->BeginDraw();
            w->CloseRequest(e);
            w->EndDraw();
        }
    } else if (w->GetFlags() & OSIWindow::kContentClicks) {
        OSIHandleContentClick(e);
    }
    e.what = kOSINullEvent;
}

void FramePosChanged(OSIWindow* w, const HostWindowPos& pos) {
    const OSIRect old = w->GetStoredFrame();
    OSIRect now;
    now.Set(pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy);
    if (old == now) return;
    OSIWindow* desk = OSIWindow::FindByFlags(OSIWindow::kDesk);
    if (desk && desk != w) {
        const int margin = OSIWindow::DeskShadowMargin();
        auto invalidate = [&](const OSIRect& r) {
            const HostRect h{r.left, r.top, r.right + margin, r.bottom + margin};
            HostInvalidateRect(desk->GetHandle(), &h, false);
        };
        if (w->IsVisible()) invalidate(old);
        w->SetStoredFrame(now);
        if (w->IsVisible()) invalidate(now);
    }
    if (old.GetSize() != now.GetSize()) {
        w->BeginDraw();
        w->Resized(nullptr);
        w->EndDraw();
    }
    const OSIRect stored = w->GetStoredFrame();
    if (stored.left != old.left || stored.top != old.top) {
        w->BeginDraw();
        w->Moved(nullptr);
        w->EndDraw();
    }
}

} // namespace

intptr_t OSIWindowProc(HostWindow* handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    OSIWindow* w = OSIWindow::FromHWND(handle);
    if (!w) return HostDefWindowProc(handle, message, wParam, lParam);
    switch (message) {
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<HostWindowPos*>(lParam);
        if (w->GetFlags() & OSIWindow::kZOrderAllowed)
            pos->flags &= ~SWP_NOZORDER;
        else
            pos->flags |= SWP_NOZORDER;
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
        FramePosChanged(w, *reinterpret_cast<const HostWindowPos*>(lParam));
        return 0;
    case WM_PAINT:
        OSIUpdateWindow(w);
        return 0;
    case WM_NCCALCSIZE:
        if (wParam) {
            auto* r = reinterpret_cast<HostRect*>(lParam);
            OSIRect o = ToOSI(*r);
            w->FrameToContent(o);
            *r = {o.left, o.top, o.right, o.bottom};
            return 0;
        }
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<HostMinMaxInfo*>(lParam);
        OSIRect extra;
        w->ContentToFrame(extra);
        const int ew = extra.right - extra.left, eh = extra.bottom - extra.top;
        const OSIPoint mn = w->GetMinSize(), mx = w->GetMaxSize();
        if (mn.h > 0 && mn.v > 0) info->minTrack = {ew + mn.h, eh + mn.v};
        if (mx.h > 0 && mx.v > 0) info->maxTrack = {ew + mx.h, eh + mx.v};
        return 0;
    }
    case WM_NCHITTEST:
        return HitTest(w, lParam);
    case WM_NCLBUTTONDOWN:
        OSIToolTipResetHook();
        w->Select();
        break;
    case WM_NCLBUTTONDBLCLK:
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OSISetRightButtonFlag(message == WM_RBUTTONDOWN);
        MouseDown(w);
        return 0;
    case WM_MOUSEMOVE:
        if (!(wParam & (MK_LBUTTON | MK_RBUTTON))) {
            HostPoint p{HostPointX(lParam), HostPointY(lParam)};
            HostClientToScreen(handle, &p);
            gOSIEvent.where.Set(p.x, p.y);
            gOSIEvent.HandleHover();
        }
        break;
    case WM_KEYDOWN: {
        OSIToolTipResetHook();
        OSIWindow* front = OSIWindow::GetFront(true);
        if (!front) break;
        OSIWindow* target = front->GetKeyTarget();
        gOSIEvent.message = int32_t(wParam & 0xFF);
        target->BeginDraw();
        target->KeyDown(gOSIEvent);
        target->EndDraw();
        return 0;
    }
    case WM_CLOSE: {
        OSIToolTipResetHook();
        OSIWindow* front = OSIWindow::GetFront(true);
        if (!front) return 0;
        if (front->GetRoot()->GetFlags() & OSIWindow::kModal)
            HostBeep();
        else if (w->GetFlags() & OSIWindow::kDesk)
            OSIPostQuit();
        return 0;
    }
    case WM_APP:
        return OSIHandlePostEntry(reinterpret_cast<OSIPostEntry*>(lParam));
    default:
        break;
    }
    return HostDefWindowProc(handle, message, wParam, lParam);
}
