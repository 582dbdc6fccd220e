// Push buttons: drawing with a centred engraved label, and press tracking that inverts the
// face while the pointer is over the button.
#include "ui/controls/OSIControlButton.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"

namespace {

// One pair per kind: only one control is tracked at a time.
struct PressState {
    bool inside = false;
    bool shown = false;
};
PressState gButtonPress;
PressState gDefButtonPress;

// The face inside the frame, as three rectangles that leave each corner pixel out; inset is
// 1 for the button and 3 for the default button's inner frame.
void InvertFace(OSIWindow* w, const OSIRect& r, int inset) {
    OSIRect main, top, bottom;
    main.Set(r.left + inset, r.top + inset + 1, r.right - inset, r.bottom - inset - 1);
    top.Set(r.left + inset + 1, r.top + inset, r.right - inset - 1, r.top + inset + 1);
    bottom.Set(r.left + inset + 1, r.bottom - inset - 1, r.right - inset - 1, r.bottom - inset);
    w->InvertRect(main);
    w->InvertRect(top);
    w->InvertRect(bottom);
}

// The label centred on the rectangle.
void DrawLabel(OSIControl* c, const OSIRect& r, const OSIString& title) {
    const int32_t width = c->GetOwner()->StringWidth(title, 0);
    c->DrawEngraved(r.left + (r.right - r.left - width) / 2, r.top + (r.bottom - r.top) / 2 - 5,
                    title);
}

void TrackPress(OSIControl* c, PressState& s, int inset, OSIEvent* e, bool* keep, bool* changed) {
    OSIWindow* w = c->GetOwner();
    const bool in = e->where.InRect(c->Rect());
    switch (e->what) {
    case kOSIMouseDown:
        s.inside = s.shown = in;
        if (s.inside) InvertFace(w, c->Rect(), inset);
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseHeld:
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseDragged:
    case kOSIMouseUp:
        s.inside = in;
        if (s.inside != s.shown) {
            s.shown = s.inside;
            InvertFace(w, c->Rect(), inset);
        }
        if (e->what == kOSIMouseUp) {
            if (s.inside) InvertFace(w, c->Rect(), inset);
            *keep = false;
            *changed = s.inside;
        } else {
            *keep = true;
            *changed = false;
        }
        break;
    default:
        break;
    }
}

} // namespace

OSIControlButton::OSIControlButton(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                   int32_t flags, int32_t, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "BUTT"_4cc;
}

void OSIControlButton::Draw() {
    DrawButtonFrame(rect_);
    DrawLabel(this, rect_, title_);
}

void OSIControlButton::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackPress(this, gButtonPress, 1, e, keep, changed);
}

OSIControlDefButton::OSIControlDefButton(OSIWindow* owner, const OSIRect& rect,
                                         const OSIString& title, int32_t flags, int32_t, int32_t,
                                         int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "DBUT"_4cc;
}

void OSIControlDefButton::Draw() {
    DrawButtonFrame(rect_);
    OSIRect inner = rect_;
    inner.Inset(2, 2);
    DrawButtonFrame(inner);
    DrawLabel(this, rect_, title_);
}

void OSIControlDefButton::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackPress(this, gDefButtonPress, 3, e, keep, changed);
}
