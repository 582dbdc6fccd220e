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

void DrawLabel(OSIWindow* w, const OSIRect& r, const OSIString& title) {
    const int32_t width = w->StringWidth(title, 0);
    const int h = r.left + (r.right - r.left - width) / 2;
    const int v = r.top + (r.bottom - r.top) / 2 - 5;
    OSIColor c;
    c.SetNamed(3);
    w->SetForeColor(c);
    w->DrawString(int16_t(h + 1), int16_t(v + 1), title, 0);
    c.SetNamed(0);
    w->SetForeColor(c);
    w->DrawString(int16_t(h), int16_t(v), title, 0);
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
    DrawLabel(owner_, rect_, title_);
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
    DrawLabel(owner_, rect_, title_);
}

void OSIControlDefButton::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackPress(this, gDefButtonPress, 3, e, keep, changed);
}
