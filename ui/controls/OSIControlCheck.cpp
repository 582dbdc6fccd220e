// Check box drawing, click tracking and value.
#include "ui/controls/OSIControlCheck.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include <cstdint>

#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControlValues.h"

namespace {
// Shared by all check boxes: only one control is tracked at a time.
bool gInside = false;
bool gShown = false;
} // namespace

// Keeps its state in value_, where 0 is off and anything else draws the tick. The last two words
// of the record are not used.
OSIControlCheck::OSIControlCheck(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                 int32_t flags, int32_t third, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags), value_(third) {
    kind_ = "CHKB"_4cc;
}

// The 9 by 9 inside of the 11 by 11 frame: for a control at left 20 it runs from 21 to 30. Draw
// fills it and Track inverts it, so press feedback leaves the frame alone.
OSIRect OSIControlCheck::Box() const {
    OSIRect box;
    box.Set(rect_.left + 1, rect_.top + 1, rect_.left + 10, rect_.top + 10);
    return box;
}

void OSIControlCheck::Draw() {
    OSIWindow* w = owner_;
    const int l = rect_.left, t = rect_.top;
    OSIColor c;
    c.SetNamed(2);
    w->SetForeColor(c);
    w->PaintRect(Box());
    OSIRect frame;
    frame.Set(l, t, l + 11, t + 11);
    DrawEtchedFrame(frame, 0);
    // The offset copy of the title goes first so that the main copy lies over it. Colour 0, set
    // for the second copy, also draws the tick.
    c.SetNamed(3);
    w->SetForeColor(c);
    w->DrawString(int16_t(l + 15), int16_t(t + 1), title_, 0);
    c.SetNamed(0);
    w->SetForeColor(c);
    w->DrawString(int16_t(l + 14), int16_t(t), title_, 0);
    if (value_ == 0) return;
    // Two strokes, each two pixels thick.
    w->DrawLine(int16_t(l + 2), int16_t(t + 7), int16_t(l + 4), int16_t(t + 9));
    w->DrawLine(int16_t(l + 4), int16_t(t + 9), int16_t(l + 9), int16_t(t + 4));
    w->DrawLine(int16_t(l + 2), int16_t(t + 6), int16_t(l + 4), int16_t(t + 8));
    w->DrawLine(int16_t(l + 4), int16_t(t + 8), int16_t(l + 9), int16_t(t + 3));
}

// Inverts the box while the pointer is inside the control, title included. Inverting twice
// restores the box, so gShown remembers whether it is inverted now and a drag inverts only when
// that differs from gInside.
void OSIControlCheck::Track(OSIEvent* e, bool* keep, bool* changed) {
    const bool in = e->where.InRect(rect_);
    switch (e->what) {
    case kOSIMouseDown:
        gInside = gShown = in;
        if (gInside) owner_->InvertRect(Box());
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseHeld:
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseDragged:
    case kOSIMouseUp:
        gInside = in;
        if (gInside != gShown) {
            gShown = gInside;
            owner_->InvertRect(Box());
        }
        *keep = e->what != kOSIMouseUp;
        *changed = false;
        if (e->what == kOSIMouseUp && gInside) {
            // A release inside finds the box inverted, so this restores it before the value goes
            // from 0 to 1 or from 1 to 0 and the control is redrawn.
            owner_->InvertRect(Box());
            value_ ^= 1;
            Draw();
            *changed = true;
        }
        break;
    default:
        break;
    }
}

void OSIControlCheck::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum:
    case kTagMaximum:
    case kTagValue: {
        // Minimum and maximum both read as 0; only kTagValue reports the state.
        const int32_t v = tag == kTagValue ? value_ : 0;
        if (format == kFormatInt)
            *static_cast<int32_t*>(out) = v;
        else
            *static_cast<float*>(out) = float(v);
        break;
    }
    case kTagTitle:
        *static_cast<OSIString*>(out) = title_;
        break;
    default:
        break;
    }
}

// Stores without drawing, so the caller has to repaint for the change to show. A title must arrive
// as an OSIString.
void OSIControlCheck::SetValue(int16_t tag, int16_t format, const void* in) {
    if (tag == kTagValue) {
        value_ = OSIReadInt(format, in);
    } else if (tag == kTagTitle) {
        title_ = *static_cast<const OSIString*>(in);
    }
}
