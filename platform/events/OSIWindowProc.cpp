// The window procedure: every message of the program's windows, turned into the event record
// and calls of the windows' operations; the frames drawn by the program; focus changes that
// suspend and resume the workers; the hand-over of a second instance; keyboard shortcuts.
#include "platform/events/OSIWindowProc.h"

#include "platform/events/OSIHandOver.h"
#include "platform/events/OSITablet.h"

#include <algorithm>
#include <cstring>

#include "platform/app/OSIAccelerators.h"
#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/windows/OSIControlLayer.h"
#include "platform/windows/OSIWindow.h"
#include "platform/windows/OSIWindowFrame.h"

namespace {

bool gFocusRunning = true;
bool gSystemDialog = false;

OSIRect ToOSI(const HostRect& r) {
    OSIRect o;
    o.Set(r.left, r.top, r.right, r.bottom);
    return o;
}

uint32_t LowWord(uintptr_t v) {
    return uint32_t(v) & 0xFFFF;
}
uint32_t HighWord(uintptr_t v) {
    return (uint32_t(v) >> 16) & 0xFFFF;
}

// A window may take mouse input unless the front window's family is modal and another.
bool ModalRefuses(OSIWindow* w) {
    OSIWindow* front = OSIWindow::GetFront(true);
    if (!front) return true;
    OSIWindow* root = front->GetRoot();
    return (root->GetFlags() & OSIWindow::kModal) && root != w->GetRoot();
}

intptr_t HitTest(OSIWindow* w, intptr_t lParam) {
    if (gSystemDialog) return HTERROR;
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

// The press at the message's point (client coordinates), not where the pointer has gone since.
void MouseDown(OSIWindow* w, intptr_t lParam) {
    OSIToolTipResetHook();
    OSIEvent& e = gOSIEvent;
    e.what = kOSINullEvent;
    e.when = OSIGetSeconds();
    e.message = 0;
    HostPoint p{HostPointX(lParam), HostPointY(lParam)};
    HostClientToScreen(w->GetHandle(), &p);
    e.where.Set(p.x, p.y);
    e.modifiers = OSIGetModifiers();
    e.control = nullptr;
    e.pen.ReadPacket();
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
        OSIGetControlLayer().WindowResized(w, now.GetSize() - old.GetSize());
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

// A fresh record with only its message set, handed to the window's Activated.
void TellActivated(OSIWindow* w, bool active) {
    OSIEvent e;
    e.message = active ? 1 : 0;
    w->BeginDraw();
    w->Activated(e);
    w->EndDraw();
}

// The path a second instance hands over. Read by its length and never past it: a missing
// terminator ends the text at the length, a terminator ends it earlier. A path longer than
// a counted string holds is refused, never cut into another file's name.
void HandOver(const HostCopyData* data) {
    if (!data || !data->lpData || data->cbData == 0) return;
    const auto* bytes = static_cast<const char*>(data->lpData);
    const size_t limit = std::min<size_t>(data->cbData, size_t(OSIString::kMax) + 1);
    const size_t length = strnlen(bytes, limit);
    if (length == 0 || length > size_t(OSIString::kMax)) return;
    OSIFileSpec path;
    if (path.SetPath(std::string(bytes, length)) == kOSINoErr) OSIPostOpenDocument(path);
}

intptr_t Command(HostWindow* handle, OSIWindow* w, uintptr_t wParam, intptr_t lParam) {
    if (HighWord(wParam) == 1) {
        OSIToolTipResetHook();
        OSIHandleAccelerator(uint16_t(LowWord(wParam)));
        return 0;
    }
    if (HighWord(wParam) == EN_CHANGE) {
        OSIToolTipResetHook();
        auto* edit = reinterpret_cast<HostWindow*>(lParam);
        auto* control = edit ? reinterpret_cast<OSIControl*>(HostGetUserData(edit)) : nullptr;
        if (control && (w->GetFlags() & OSIWindow::kConstructed))
            OSIGetControlLayer().EditChanged(w, control, gOSIEvent);
        return 0;
    }
    return HostDefWindowProc(handle, WM_COMMAND, wParam, lParam);
}

} // namespace

OSIWindowProcHooks& OSIGetWindowProcHooks() {
    static OSIWindowProcHooks hooks;
    return hooks;
}

void OSISetSystemDialogOpen(bool open) {
    gSystemDialog = open;
}

bool OSIFocusThreadsRunning() {
    return gFocusRunning;
}

intptr_t OSIWindowProc(HostWindow* handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    OSIWindow* w = OSIWindow::FromHWND(handle);
    if (!w) return HostDefWindowProc(handle, message, wParam, lParam);
    if (void* sink = w->GetMessageSink())
        if (auto offer = OSIGetWindowProcHooks().offerToSink)
            offer(sink, {handle, message, wParam, lParam});
    switch (message) {
    case WM_SETFOCUS:
        if (!gFocusRunning) {
            gFocusRunning = true;
            OSIResumeAllThreads();
        }
        break;
    case WM_KILLFOCUS: {
        // Focus to nowhere, or into one of this window's own children such as an edit field.
        auto* next = reinterpret_cast<HostWindow*>(wParam);
        if (gFocusRunning && (!next || HostIsChild(handle, next))) {
            gFocusRunning = false;
            OSISuspendAllThreads();
        }
        break;
    }
    case WM_COPYDATA:
        HandOver(reinterpret_cast<const HostCopyData*>(lParam));
        return 1;
    case WM_SHOWWINDOW:
        TellActivated(w, wParam != 0);
        break;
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
    case WM_ERASEBKGND:
        // Only the first erase of a shown window clears it; later ones would flash.
        if (w->BackgroundErased()) return 1;
        w->SetBackgroundErased(true);
        break;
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
        HostDefWindowProc(handle, message, 0, lParam);
        return 0;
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
    case WM_NCPAINT:
        OSIDrawWindowFrame(w, int(wParam));
        return 0;
    case WM_NCACTIVATE:
        return 1; // frames do not show activation
    case WM_NCLBUTTONDOWN:
        OSIToolTipResetHook();
        w->Select();
        break;
    case WM_NCLBUTTONDBLCLK:
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OSISetRightButtonFlag(message == WM_RBUTTONDOWN);
        MouseDown(w, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (!(wParam & (MK_LBUTTON | MK_RBUTTON))) {
            HostPoint p{HostPointX(lParam), HostPointY(lParam)};
            HostClientToScreen(handle, &p);
            gOSIEvent.where.Set(p.x, p.y);
            gOSIEvent.HandleHover();
            OSIWakeSleepingThreads(); // workers that watch the pointer (the desk's fade thread)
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
    case WM_COMMAND:
        return Command(handle, w, wParam, lParam);
    case WM_SETCURSOR:
        return 1; // the pump's idle pass sets the cursor
    case WM_ACTIVATE:
        if ((w->GetFlags() & OSIWindow::kDesk) && HighWord(wParam) != 0)
            TellActivated(w, LowWord(wParam) != WA_INACTIVE);
        break;
    case WM_ACTIVATEAPP:
        if ((w->GetFlags() & OSIWindow::kDesk) && wParam) {
            w->SetFlags(w->GetFlags() | OSIWindow::kZOrderAllowed);
            HostSetWindowPos(handle, kHostTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
            w->SetFlags(w->GetFlags() & ~OSIWindow::kZOrderAllowed);
            TellActivated(w, true);
        }
        return 0;
    case WM_CLOSE: {
        OSIToolTipResetHook();
        OSIWindow* front = OSIWindow::GetFront(true);
        if (!front) return 0;
        // A close of the desk waits for the modal window; a session's end does not: the modal
        // loops end, and the quit is kept for the main loop.
        if ((front->GetRoot()->GetFlags() & OSIWindow::kModal) && !HostSessionEndRequested())
            HostBeep();
        else if (w->GetFlags() & OSIWindow::kDesk)
            OSIPostQuit();
        return 0;
    }
    case WT_PACKET:
        gOSIEvent.pen.ReadPacket();
        break;
    case WT_PROXIMITY:
        OSISetTabletProximity(&gOSIEvent.pen, wParam, lParam);
        break;
    case kOSIHandOverMessage:
        if (w->GetFlags() & OSIWindow::kDesk) OSIRunHandOvers();
        return 0;
    case WM_APP:
        return OSIHandlePostEntry(reinterpret_cast<OSIPostEntry*>(lParam));
    default:
        break;
    }
    return HostDefWindowProc(handle, message, wParam, lParam);
}
