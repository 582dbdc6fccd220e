// Simple slider: drawing, tracking and the value.
#include "ui/controls/OSIControlSldr.h"

#include <cmath>
#include <cstdint>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControlValues.h"

namespace {
// The colour stays set on the window until the next call, so Draw calls this before each group of
// shapes that needs another one.
void Named(OSIWindow* w, int index) {
    OSIColor c;
    c.SetNamed(index);
    w->SetForeColor(c);
}

} // namespace

// The words are scaled by 0.001, so first 0, second 2000 and third 500 give a range of 0 to 2 and
// a value of 0.5. The range has to be set before the value is clamped to it.
OSIControlSldr::OSIControlSldr(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                               int32_t flags, int32_t third, int32_t first, int32_t second)
    : OSIControl(owner, rect, title, flags), minimum_(float(first * 0.001)),
      maximum_(float(second * 0.001)), value_(float(third * 0.001)) {
    kind_ = "SLDR"_4cc;
    value_ = InRange(value_);
}

// The minimum is tested first, so it wins for a low value even when the range is reversed: with 10
// to 0, a value of 5 gives 10. NaN fails both tests and comes back unchanged.
float OSIControlSldr::InRange(float v) const {
    if (v < minimum_) return minimum_;
    if (v > maximum_) return maximum_;
    return v;
}

void OSIControlSldr::Draw() {
    OSIWindow* w = owner_;
    const int L = rect_.left, T = rect_.top, R = rect_.right, B = rect_.bottom;
    // Two pixels on each side go to the edge lines and the black frame, so a control 104 wide has
    // 100 to fill.
    const int width = R - L - 4;
    Named(w, 1);
    w->DrawLine(int16_t(L), int16_t(T), int16_t(R - 1), int16_t(T));
    w->DrawLine(int16_t(L), int16_t(T), int16_t(L), int16_t(B - 1));
    Named(w, 3);
    w->DrawLine(int16_t(L), int16_t(B - 1), int16_t(R - 1), int16_t(B - 1));
    w->DrawLine(int16_t(R - 1), int16_t(T), int16_t(R - 1), int16_t(B - 1));
    Named(w, 0);
    OSIRect outline;
    outline.Set(L + 1, T + 1, R - 1, B - 1);
    w->FrameRect(outline);
    // The fill: a span of zero or an infinite quotient gives no fill.
    const float fill = float(double(value_ - minimum_) * width / double(maximum_ - minimum_));
    int n = std::isfinite(fill) ? OSITruncate(fill) : 0;
    // SetValue stores values unclamped, so the fill can fall outside the bar; the cut to 0..width
    // keeps the box inside the frame. With width 100 and range 0 to 2, a value of 0.5 gives 25.
    if (n < 0) n = 0;
    if (n > width) n = width > 0 ? width : 0;
    OSIRect box;
    box.Set(L + 2, T + 2, L + 2 + n, B - 2);
    DrawRaisedBox(box);
    Named(w, 4);
    OSIRect rest;
    rest.Set(L + 2 + n, T + 2, R - 2, B - 2);
    w->PaintRect(rest);
    // The number goes into a copy, so title_ keeps its "^0" for the next draw.
    OSIString caption = title_, number;
    number.SetFloat(value_, 3);
    caption.ReplaceParam(0, number);
    const int32_t textWidth = w->StringWidth(caption, 0);
    Named(w, 0);
    w->DrawString(int16_t(L + ((R - L) - textWidth) / 2), int16_t(T + (B - T) / 2 - 6), caption, 0);
}

void OSIControlSldr::Track(OSIEvent* e, bool* keep, bool* changed) {
    switch (e->what) {
    case kOSIMouseDown:
    case kOSIMouseDragged: {
        const int width = rect_.right - rect_.left - 4;
        // A slider too narrow for an inner area has nothing to map the pointer onto.
        const double share = width > 0 ? double(e->where.h - (rect_.left + 2)) / width : 0.0;
        // The value follows the pointer's place, not its movement: 25 pixels into a width of 100
        // is a share of 0.25. A pointer beyond either end gives a share outside 0..1, which
        // InRange pulls back.
        value_ = InRange(float(minimum_ + (double(maximum_) - minimum_) * share));
        Draw();
        *keep = true;
        *changed = true;
        break;
    }
    case kOSIMouseHeld:
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseUp:
        *keep = false;
        *changed = false;
        break;
    default:
        break;
    }
}

// The value is clamped on the way out while value_ itself stays as stored. A tag that is not
// handled returns before anything is written to out.
void OSIControlSldr::GetValue(int16_t tag, int16_t format, void* out) {
    float v;
    if (tag == kTagMinimum || tag == kTagMaximum)
        v = 0;
    else if (tag == kTagValue)
        v = InRange(value_);
    else
        return;
    if (format == kFormatInt)
        *static_cast<int32_t*>(out) = OSITruncate(v);
    else
        *static_cast<float*>(out) = v;
}

void OSIControlSldr::SetValue(int16_t tag, int16_t format, const void* in) {
    const float v = format == kFormatInt ? float(*static_cast<const int32_t*>(in))
                                         : *static_cast<const float*>(in);
    if (tag == kTagMinimum) {
        minimum_ = v;
    } else if (tag == kTagMaximum) {
        maximum_ = v;
    } else if (tag == kTagValue) {
        value_ = v;
        // Draw uses owner_ without a test, so the test has to stand here.
        if (owner_) Draw();
    }
}
