// The event record and the event pump.
#include "platform/events/OSIEvent.h"

#include <deque>

#include "platform/app/OSIAccelerators.h"
#include "platform/app/OSICursors.h"
#include "platform/events/OSIClock.h"
#include "platform/events/OSIToolTip.h"
#include "platform/events/OSIThread.h"
#include "platform/windows/OSIControlLayer.h"
#include "platform/windows/OSIWindow.h"

OSIEvent gOSIEvent;

namespace {

// The last global position HandleHover dealt with. The window left behind is looked up again from
// this point, not kept as a pointer, so a window deleted in between is not touched.
OSIPoint gLastHover;
bool gRightButton = false;
// Counts the RunModal calls in progress. Above zero, GetNext stores main-loop events instead of
// returning them.
int gModalDepth = 0;

// Main-loop events (quit, open document, menu command) that arrived inside a modal loop,
// kept in order until the main loop's next pass.
struct KeptEvent {
    int16_t what;
    int32_t message;
    OSIFileSpec path;
};
std::deque<KeptEvent> gKept;

// These are the codes OSIHandlePostEntry leaves in the record for GetNext's caller. RunModal does
// not look at the record after a pass, so without gKept they would be lost there.
bool ForMainLoop(int16_t what) {
    return what == kOSIQuitEvent || what == kOSIOpenDocument || what == kOSIMenuCommand;
}

// A key offered to the front window before its focused field.
bool DialogKey(OSIWindow* w, int32_t key) {
    w->BeginDraw();
    const bool taken = w->DialogKey(key);
    w->EndDraw();
    return taken;
}

// The control's Track inside the window's drawing; event 9 to the window when it changed.
// False when the control stops tracking.
bool TrackControl(OSIWindow* w, OSIControl* c, OSIEvent& e) {
    OSIControlLayer& layer = OSIGetControlLayer();
    bool keep = false, changed = false;
    layer.Track(c, e, &keep, &changed);
    if (changed) {
        // The record keeps this code on return; both callers reset it to kOSINullEvent when they
        // finish.
        e.what = kOSIControlChanged;
        e.message = layer.Id(c);
        e.control = c;
        w->ControlChanged(e);
    }
    return keep;
}

} // namespace

OSIEventHooks& OSIGetEventHooks() {
    static OSIEventHooks hooks{OSIToolTipReset, OSIToolTipIdle, OSITranslateAcceleratorMessage};
    return hooks;
}

void OSIToolTipResetHook() {
    if (OSIGetEventHooks().toolTipReset) OSIGetEventHooks().toolTipReset();
}

// Also runs for gOSIEvent during static initialization, so OSIGetSeconds must work before main
// starts.
OSIEvent::OSIEvent() : when(OSIGetSeconds()) {}

// Assigning to a record leaves a gesture in progress there undisturbed, and a copy-constructed
// record starts with no gesture.
OSIEvent& OSIEvent::operator=(const OSIEvent& o) {
    if (this == &o) return *this;
    what = o.what;
    when = o.when;
    message = o.message;
    where = o.where;
    modifiers = o.modifiers;
    window = o.window;
    control = o.control;
    pen = o.pen;
    path = o.path;
    return *this;
}

// Leaves path and the two tracking fields alone. TrackMouse calls this on each step and depends on
// the tracking fields surviving.
void OSIEvent::SetNull() {
    what = kOSINullEvent;
    when = OSIGetSeconds();
    message = 0;
    where = OSIGetMouse();
    modifiers = OSIGetModifiers();
    window = nullptr;
    control = nullptr;
    pen.ReadPacket();
}

// One pass does the first thing that applies: hand out a kept event, take a tracking step, or
// fetch one host message. The caller reads the outcome from what, where kOSINullEvent means there
// is nothing for it to do.
void OSIEvent::GetNext() {
    OSIWindow* front = OSIWindow::GetFront(true);
    OSIWindow* desk = OSIWindow::FindByFlags(OSIWindow::kDesk);
    if (!front || !desk) return;
    // Kept events come out one per pass, oldest first, and only once the outermost modal loop has
    // ended.
    if (gModalDepth == 0 && !gKept.empty()) {
        SetNull();
        what = gKept.front().what;
        message = gKept.front().message;
        path = gKept.front().path;
        gKept.pop_front();
        return;
    }
    what = kOSIIdleEvent;
    front->BeginDraw();
    front->Idle(*this);
    front->EndDraw();
    what = kOSINullEvent;
    if (TrackMouse()) {
        // Tracking runs without waiting for messages, but never spins: it gives the host a
        // few milliseconds per step to deliver input.
        OSIPollWait();
        return;
    }
    // Clears the record before dispatch, because handlers reached through it may fill gOSIEvent.
    // If that is the record being pumped, a posted quit shows up in what afterwards.
    SetNull();
    HostMsg msg;
    if (HostGetMessage(&msg)) {
        // Shortcuts first, then the front window's keyboard navigation of its edit fields.
        auto translate = OSIGetEventHooks().translate;
        // Asked for again because the Idle call above may have changed which window is in front.
        OSIWindow* keys = OSIWindow::GetFront(true);
        // An empty branch means the message was taken. The first test that accepts it ends the
        // chain, so only a message nobody wanted is dispatched.
        if (translate && translate(msg)) {
        } else if (keys && msg.message == WM_KEYDOWN && DialogKey(keys, int32_t(msg.wParam))) {
        } else if (keys && HostIsDialogMessage(keys->GetHandle(), msg)) {
        } else {
            HostDispatchMessage(msg);
        }
    }
    // Idle overwrites where and window, so it runs only when dispatch left no event for the
    // caller.
    if (what == kOSINullEvent) Idle();
    // For example, a quit arriving at depth 1 is stored with code 13 and what goes back to 0. The
    // first GetNext at depth 0 then returns it.
    if (gModalDepth > 0 && ForMainLoop(what)) {
        gKept.push_back({what, message, path});
        what = kOSINullEvent;
    }
}

bool OSIEvent::TrackMouse() {
    OSIWindow* w = trackedWindow;
    if (!w) return false;
    // Saved before SetNull replaces where with the present pointer position.
    const OSIPoint kept = where;
    SetNull();
    const bool down = OSINextTrackStep(where);
    window = w;
    w->BeginDraw();
    w->GlobalToLocal(where);
    if (down) {
        // An unchanged point gives held, any difference gives dragged. The handlers below get
        // where in window coordinates.
        what = where == kept ? kOSIMouseHeld : kOSIMouseDragged;
    } else {
        what = kOSIMouseUp;
        // Cleared before the handlers run, so the release ends tracking even if nothing else does.
        // The local w still serves this last step.
        trackedWindow = nullptr;
    }
    if (OSIControl* c = trackedControl) {
        // The release ends the gesture whatever the control answers.
        if (!trackedWindow) trackedControl = nullptr;
        control = c;
        // A control that answers false ends the gesture with the button still down, and the next
        // pass fetches messages again.
        if (!TrackControl(w, c, *this)) {
            trackedWindow = nullptr;
            trackedControl = nullptr;
        }
    } else {
        w->MouseEvent(*this);
    }
    w->EndDraw();
    what = kOSINullEvent;
    return true;
}

// Pumps events until the window has left the window list, which is how a handler ends the loop.
// Calls may nest: with two dialogs open the depth is 2, and kept events wait for both to finish.
void OSIEvent::RunModal(OSIWindow* modal) {
    ++gModalDepth;
    while (OSIWindow::IsInList(modal)) {
        if (!OSIWindow::FindByFlags(OSIWindow::kDesk)) break; // nothing could end it
        if (HostSessionEndRequested()) {
            // Closed without an answer, as by its close box: the caller sees it cancelled.
            delete modal;
            break;
        }
        GetNext();
    }
    // The exits above use break, not return, so that the depth is lowered on those paths too.
    --gModalDepth;
}

void OSIEvent::Idle() {
    where = OSIGetMouse();
    OSIString text;
    OSIThreadIdle();
    OSIWindow* w = OSIWindow::FindAt(where);
    window = w;
    if (!w) {
        OSISetCursor(kOSICursorArrow);
        return;
    }
    const int16_t part = w->FindPart(where);
    if (part == OSIWindow::kPartContent) {
        modifiers = OSIGetModifiers();
        // GetCursor and GetToolTip get window coordinates, while the tool tip hook gets global
        // ones, so the global point is saved here.
        const OSIPoint global = where;
        w->GlobalToLocal(where);
        w->BeginDraw();
        OSISetCursor(w->GetCursor(*this));
        w->GetToolTip(*this, text);
        w->EndDraw();
        where = global;
        where.v = int16_t(where.v + 16);
        // The point passed on lies 16 below the pointer: a vertical position of 200 becomes 216.
        // The record keeps that shifted point afterwards.
        if (OSIGetEventHooks().toolTipIdle) OSIGetEventHooks().toolTipIdle(*this, text);
    } else {
        OSISetCursor(part == OSIWindow::kPartGrowCorner ? kOSICursorGrow : kOSICursorArrow);
    }
}

// Expects where in global coordinates. The old window hears of the leave before the new one hears
// of the enter, and the move comes last, on each call with a window under the pointer.
void OSIEvent::HandleHover() {
    OSIWindow* old = OSIWindow::FindAt(gLastHover);
    OSIWindow* now = OSIWindow::FindAt(where);
    const OSIPoint global = where;
    if (old && old != now) {
        window = old;
        old->GlobalToLocal(where);
        old->BeginDraw();
        old->MouseLeave(*this);
        old->EndDraw();
        where = global;
    }
    if (now) {
        window = now;
        now->GlobalToLocal(where);
        now->BeginDraw();
        if (now != old) now->MouseEnter(*this);
        what = kOSIMouseMoved;
        now->MouseMoved(*this);
        now->EndDraw();
        where = global;
    }
    // Must be the restored global point, since the next call passes it to FindAt.
    gLastHover = where;
    what = kOSINullEvent;
}

void OSIHandleContentClick(OSIEvent& e) {
    OSIWindow* w = e.window;
    if (!w) return;
    const OSIPoint kept = e.where;
    w->GlobalToLocal(e.where);
    w->Select();
    w->BeginDraw();
    if (OSIControl* c = w->FindControlAt(e.where)) {
        e.what = kOSIControlPressed;
        e.message = OSIGetControlLayer().Id(c);
        e.control = c;
        w->ControlPressed(e);
        e.what = kOSIMouseDown;
        // Any earlier gesture is dropped first, so a control that declines to track leaves both
        // fields null.
        e.trackedWindow = nullptr;
        e.trackedControl = nullptr;
        // The window may have lost the control in its own handler of the press.
        if (w->FindControlAt(e.where) == c && TrackControl(w, c, e)) {
            e.trackedWindow = w;
            e.trackedControl = c;
        }
    } else {
        e.what = kOSIMouseDown;
        // Set before MouseEvent, so the window's handler can clear it to refuse the drag.
        e.trackedWindow = w;
        e.trackedControl = nullptr;
        w->MouseEvent(e);
    }
    w->EndDraw();
    e.where = kept;
    e.what = kOSINullEvent;
}

void OSIPollWait() {
    HostWaitInput(kOSIPollWaitMs);
}

void OSIFlushMouseAndKeyInput() {
    // The range ends at 0x0209, the middle-button double click, so wheel messages starting at
    // 0x020A stay queued.
    HostRemoveMessages(WM_MOUSEMOVE, WM_MOUSEMOVE + 9);
    // Reaches 0x0108, which takes in the character and system-key messages as well as key down and
    // up.
    HostRemoveMessages(WM_KEYDOWN, WM_KEYDOWN + 8);
}

// Uses gOSIEvent itself, so the event it held is replaced; path and the tracking fields survive.
void OSINotifyControlChanged(OSIWindow* window, OSIControl* control) {
    if (!window || !control) return;
    OSIEvent& e = gOSIEvent;
    e.SetNull();
    e.what = kOSIControlChanged;
    e.message = OSIGetControlLayer().Id(control);
    e.window = window;
    e.control = control;
    window->BeginDraw();
    window->ControlChanged(e);
    window->EndDraw();
    e.what = kOSINullEvent;
}

void OSIUpdateWindow(OSIWindow* window) {
    if (!window) {
        // Null means every window, front to back, each through its own call.
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            OSIUpdateWindow(w);
        return;
    }
    // A local record keeps painting from disturbing gOSIEvent.
    OSIEvent e;
    e.what = kOSIUpdateEvent;
    e.window = window;
    OSILockGlobalMutex();
    window->BeginPaint();
    // Empty bounds skip only Draw; BeginPaint and EndPaint stay paired.
    if (!window->GetDrawBounds().IsEmpty()) window->Draw(e);
    window->EndPaint();
    OSIUnlockGlobalMutex();
}

int16_t OSIGetModifiers() {
    int m = 0;
    // The high bit means the key is down now. Control and Shift together give 0x0100 | 0x0200 =
    // 0x0300.
    if (HostGetAsyncKeyState(VK_CONTROL) & 0x8000) m |= kOSIControlKey;
    if (HostGetAsyncKeyState(VK_SHIFT) & 0x8000) m |= kOSIShiftKey;
    if (HostGetAsyncKeyState(VK_MENU) & 0x8000) m |= kOSIAltKey;
    // Comes from the stored flag, not the live button, so it stays set after the release until
    // OSISetRightButtonFlag changes it.
    if (gRightButton) m |= kOSIRightButton;
    if (HostGetAsyncKeyState(VK_SPACE) & 0x8000) m |= kOSISpaceKey;
    return int16_t(m);
}

bool OSIIsMouseButtonDown() {
    return (HostGetAsyncKeyState(VK_LBUTTON) & 0x8000) ||
           (HostGetAsyncKeyState(VK_RBUTTON) & 0x8000);
}

bool OSINextTrackStep(OSIPoint& where, bool* queued) {
    HostPointerStep step;
    const bool taken = HostTakePointerStep(&step);
    if (queued) *queued = taken;
    if (taken) {
        where.Set(step.point.x, step.point.y);
        // The button state belonging to this step, which may be older than the present one.
        return step.buttonDown;
    }
    where = OSIGetMouse();
    return OSIIsMouseButtonDown();
}

OSIButtonHistory OSIGetButtonHistory() {
    const HostButtonHistory h = HostGetButtonHistory();
    OSIButtonHistory o;
    o.presses = h.presses;
    o.releases = h.releases;
    o.releasedAt.Set(h.releasedAt.x, h.releasedAt.y);
    return o;
}

OSIPoint OSIGetMouse() {
    const HostPoint p = HostGetCursorPos();
    OSIPoint o;
    o.Set(p.x, p.y);
    return o;
}

void OSISetRightButtonFlag(bool right) {
    gRightButton = right;
}
