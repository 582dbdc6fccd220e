// Scroll bars. Both orientations share one implementation along an axis: "along" is h for the
// horizontal bar and v for the vertical one.
#include "ui/controls/OSIControlScroll.h"

#include <algorithm>
#include <cstdint>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIWindow.h"

namespace {

// Both arrow codes are negative, so they cannot be mistaken for a thumb position, which is clamped
// to zero or more and shares the mode field with them.
constexpr int32_t kDecrement = -32000;
constexpr int32_t kIncrement = -32001;

// One set per kind: only one bar is tracked at a time.
struct Tracking {
    OSIPoint pressPoint;
    // When the press began or the last repeat came due; the delays are measured from here.
    float stepTime = 0;
    // 0 while waiting out the first delay, 3 when a step is due on this event, 2 between repeats.
    int phase = 0;
    // One of the arrow codes, or the thumb's position at the press, from which a drag is measured.
    int32_t mode = 0;
};
Tracking gTrackH, gTrackV;

struct Axis {
    bool vertical;
    int Start(const OSIRect& r) const { return vertical ? r.top : r.left; }
    int End(const OSIRect& r) const { return vertical ? r.bottom : r.right; }
    int Along(const OSIPoint& p) const { return vertical ? p.v : p.h; }
    // A bar shorter than its two arrow zones has no track at all.
    int32_t Track(const OSIRect& r) const { return std::max(0, End(r) - Start(r) - 12); }
    // The rectangle from a to b along the axis and from c to d across it.
    OSIRect Span(int a, int b, int c, int d) const {
        // Lets callers work in along and across terms only: Span(10, 20, 0, 12) is 10 to 20
        // vertically for a vertical bar and 10 to 20 horizontally for the other.
        OSIRect x;
        if (vertical)
            x.Set(c, a, d, b);
        else
            x.Set(a, c, b, d);
        return x;
    }
};

// The thumb's travel in pixels. A bar 100 long has a track of 88; with a thumb of 22 the position
// runs from 0 to 66.
int32_t MaxPosition(const Axis& axis, const OSIRect& r, const OSIScrollState& s) {
    return std::max(0, axis.Track(r) - s.thumb);
}

// Takes 64 bits so that a caller's sum is brought into range before it is narrowed.
int32_t Clamp(int64_t v, int32_t high) {
    return int32_t(std::clamp<int64_t>(v, 0, high));
}

// Sizes the thumb for the amounts and brings the position into range. Worked in 64 bits: a
// long content times the track must not overflow.
void ComputeThumb(const Axis& axis, const OSIRect& r, OSIScrollState& s, int32_t visible,
                  int32_t total) {
    // At least 1, so the divisor below cannot be zero even for empty content.
    s.total = std::max(total, 1);
    s.visible = visible;
    // Dividing by the larger amount keeps the thumb within the track. Showing 25 of 100 on a track
    // of 88 gives 22, and showing 200 of 100 gives the full 88.
    const int64_t d = std::max<int64_t>(s.total, visible);
    s.thumb = int32_t(int64_t(axis.Track(r)) * visible / d);
    if (s.thumb < 0) s.thumb = 0;
    // The position is in pixels and is only clamped, not rescaled, when the thumb or the track
    // changes size. The thumb must be set first, since the limit depends on it.
    s.position = Clamp(s.position, MaxPosition(axis, r, s));
}

void DrawBar(OSIControl* c, OSIWindow* w, const Axis& axis, const OSIScrollState& s) {
    const OSIRect& r = c->Rect();
    const int a0 = axis.Start(r), a1 = axis.End(r);
    const int c0 = axis.vertical ? r.left : r.top, c1 = axis.vertical ? r.right : r.bottom;
    const int p = s.position, t = s.thumb;
    const OSIImage* bitmap = OSIGetControlBitmap();
    // A bar too short for both arrow zones gets its arrow glyphs only.
    if (a1 - a0 >= 12) {
        c->DrawFieldFrame(axis.Span(a0 + 4, a1 - 4, c0, c1));
        OSIColor colour;
        colour.SetNamed(0);
        w->SetForeColor(colour);
        w->FrameRect(axis.Span(a0 + 5, a1 - 5, c0 + 1, c1 - 1));
        c->DrawRaisedBox(axis.Span(a0 + 6 + p, a0 + 6 + p + t, c0 + 2, c1 - 2));
        // The midpoint of the thumb less one, so the 3-pixel grip sits centred on it.
        const int gripAlong = ((a0 + 6 + p) + (a0 + 6 + p + t)) / 2 - 1;
        const int gripAcross = (c0 + c1) / 2 - 1;
        OSIRect grip;
        grip.Set(0, 8, 3, 11);
        w->DrawImage(bitmap, grip, axis.Span(gripAlong, gripAlong + 3, gripAcross, gripAcross + 3));
        colour.SetNamed(4);
        w->SetForeColor(colour);
        // Painting the track on both sides of the thumb also covers the place a moved thumb has
        // left.
        w->PaintRect(axis.Span(a0 + 6, a0 + 6 + p, c0 + 2, c1 - 2));
        w->PaintRect(axis.Span(a0 + 6 + p + t, a1 - 6, c0 + 2, c1 - 2));
    }
    const int m = (c0 + c1) / 2;
    OSIRect first, second;
    if (axis.vertical) {
        first.Set(0, 0, 5, 3);
        second.Set(0, 3, 5, 6);
    } else {
        first.Set(8, 0, 11, 5);
        second.Set(11, 0, 14, 5);
    }
    w->DrawImage(bitmap, first, axis.Span(a0, a0 + 3, m - 2, m + 3));
    w->DrawImage(bitmap, second, axis.Span(a1 - 3, a1, m - 2, m + 3));
}

void TrackBar(OSIControl* c, const Axis& axis, OSIScrollState& s, Tracking& k, OSIEvent* e,
              bool* keep, bool* changed) {
    const OSIRect& r = c->Rect();
    const int a0 = axis.Start(r), a1 = axis.End(r);
    const int h = axis.Along(e->where);
    // The state as it was before this event; the steps below start from it.
    const int32_t p = s.position, t = s.thumb, top = MaxPosition(axis, r, s);
    switch (e->what) {
    case kOSIMouseDown:
        k.pressPoint = e->where;
        k.stepTime = e->when;
        k.phase = 0;
        // The order of the tests matters: the thumb is taken out first, so the later track test
        // means a press beside it, and whatever remains is the far arrow zone.
        if (a0 + 6 + p <= h && h < a0 + 6 + p + t) {
            s.position = Clamp(p, top);
            k.mode = s.position;
        } else if (h < a0 + 6) {
            s.position = Clamp(int64_t(p) - 1, top);
            k.mode = kDecrement;
        } else if (h < a1 - 6) {
            // Jumps so that the thumb is centred under the pointer. A press 50 from the bar's
            // start with a thumb of 22 gives 44 - 11 = 33. The result is kept in mode, so the same
            // press can go on as a drag.
            s.position = Clamp(int64_t(h - a0 - 6) - t / 2, top);
            k.mode = s.position;
        } else {
            s.position = Clamp(int64_t(p) + 1, top);
            k.mode = kIncrement;
        }
        c->Draw();
        *keep = true;
        *changed = true;
        break;
    case kOSIMouseHeld:
    case kOSIMouseDragged:
        *changed = false;
        *keep = true;
        if (k.mode == kDecrement || k.mode == kIncrement) {
            if (k.phase == 0) {
                // The press itself has already made one step. Holding repeats it after a quarter
                // of a second, then each time more than 0.03 seconds have passed.
                if (e->when > k.stepTime + 0.25f) {
                    k.phase = 3;
                    k.stepTime = e->when;
                }
            } else if (e->when > k.stepTime + 0.03f) {
                k.phase = 3;
                k.stepTime = e->when;
            } else {
                k.phase = 2;
            }
            const bool dec = k.mode == kDecrement;
            const OSIRect zone = dec ? axis.Span(a0, a0 + 6, axis.vertical ? r.left : r.top,
                                                 axis.vertical ? r.right : r.bottom)
                                     : axis.Span(a1 - 6, a1, axis.vertical ? r.left : r.top,
                                                 axis.vertical ? r.right : r.bottom);
            // The timer runs on while the pointer is off the arrow, but steps are taken only over
            // it, so repeating pauses and resumes without a new press.
            if (k.phase == 3 && e->where.InRect(zone)) {
                s.position = Clamp(int64_t(p) + (dec ? -1 : 1), top);
                c->Draw();
                *changed = true;
            }
        } else if (e->what == kOSIMouseDragged) {
            // Measured from the press point, not added up event by event, so an overshoot beyond
            // the end leaves no drift. With mode 33 and a press at 50, a pointer at 60 gives 43.
            s.position = Clamp(int64_t(h) + k.mode - axis.Along(k.pressPoint), top);
            c->Draw();
            *changed = true;
        }
        break;
    case kOSIMouseUp:
        *keep = false;
        *changed = false;
        // Nothing is reported as changed, since each step has already been reported when it
        // happened.
        break;
    default:
        break;
    }
}

void WriteValue(int16_t format, void* out, int32_t v) {
    if (format == OSIControl::kFormatInt)
        *static_cast<int32_t*>(out) = v;
    else
        *static_cast<float*>(out) = float(v);
}

void SetPosition(const Axis& axis, const OSIRect& r, OSIScrollState& s, int16_t tag, int16_t format,
                 const void* in) {
    if (tag != OSIControl::kTagValue) return;
    int64_t v;
    if (format == OSIControl::kFormatInt) {
        v = *static_cast<const int32_t*>(in);
    } else {
        const float f = *static_cast<const float*>(in);
        // NaN is caught by comparing unequal to itself and becomes 0. The upper limit rounds to
        // 2147483648 as a float, which still fits the 64-bit v.
        v = f != f ? 0 : int64_t(std::clamp(f, -2147483648.0f, 2147483647.0f));
    }
    s.position = Clamp(v, MaxPosition(axis, r, s));
}

constexpr Axis kHorizontal{false};
constexpr Axis kVertical{true};

} // namespace

OSIControlScrollH::OSIControlScrollH(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                     int32_t flags, int32_t third, int32_t first, int32_t second)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "HSCR"_4cc;
    // Stored before SetScrollRange, which clamps it to the travel once the thumb has been sized.
    state_.position = third;
    SetScrollRange(first, second);
}

void OSIControlScrollH::Draw() {
    DrawBar(this, owner_, kHorizontal, state_);
}

void OSIControlScrollH::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackBar(this, kHorizontal, state_, gTrackH, e, keep, changed);
}

void OSIControlScrollH::WindowResized(const OSIPoint* d) {
    // Detached so that the base class handles this bar alone; the link must be restored before the
    // chain is told.
    OSIControl* rest = next_;
    next_ = nullptr; // the rest of the chain hears of the change after the thumb is sized
    OSIControl::WindowResized(d);
    next_ = rest;
    // Needs the rectangle already resized, as the track length comes from it.
    ComputeThumb(kHorizontal, rect_, state_, state_.visible, state_.total);
    if (next_) next_->WindowResized(d);
}

void OSIControlScrollH::SetScrollRange(int32_t visible, int32_t total) {
    ComputeThumb(kHorizontal, rect_, state_, visible, total);
    if (owner_) Draw();
}

void OSIControlScrollH::GetValue(int16_t tag, int16_t format, void* out) {
    // Both limits read as 0 for this bar, and its value is the thumb's position in pixels. Other
    // tags leave out untouched.
    if (tag == kTagMinimum || tag == kTagMaximum)
        WriteValue(format, out, 0);
    else if (tag == kTagValue)
        WriteValue(format, out, state_.position);
}

void OSIControlScrollH::SetValue(int16_t tag, int16_t format, const void* in) {
    // Only the state changes; nothing is drawn here.
    SetPosition(kHorizontal, rect_, state_, tag, format, in);
}

OSIControlScrollV::OSIControlScrollV(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                     int32_t flags, int32_t third, int32_t first, int32_t second)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "VSCR"_4cc;
    state_.position = third;
    SetScrollRange(first, second);
}

void OSIControlScrollV::Draw() {
    DrawBar(this, owner_, kVertical, state_);
}

void OSIControlScrollV::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackBar(this, kVertical, state_, gTrackV, e, keep, changed);
}

void OSIControlScrollV::WindowResized(const OSIPoint* d) {
    // Detached for the same reason as in the horizontal bar: this thumb is sized before later
    // controls hear of the change.
    OSIControl* rest = next_;
    next_ = nullptr;
    OSIControl::WindowResized(d);
    next_ = rest;
    ComputeThumb(kVertical, rect_, state_, state_.visible, state_.total);
    if (next_) next_->WindowResized(d);
}

void OSIControlScrollV::SetScrollRange(int32_t visible, int32_t total) {
    ComputeThumb(kVertical, rect_, state_, visible, total);
    if (owner_) Draw();
}

void OSIControlScrollV::GetValue(int16_t tag, int16_t format, void* out) {
    if (tag == kTagMinimum || tag == kTagMaximum) {
        WriteValue(format, out, 0);
    } else if (tag == kTagValue) {
        // The offset into the content, worked in 64 bits so long contents cannot overflow.
        const int32_t top = MaxPosition(kVertical, rect_, state_);
        // Scales the thumb's travel to the hidden part of the content. With 25 of 100 visible and
        // a travel of 66, position 33 gives 75 * 33 / 66 = 37, the fraction dropped. A thumb with
        // no travel gives 0 and avoids dividing by zero.
        const int64_t offset =
            top == 0 ? 0 : (int64_t(state_.total) - state_.visible) * state_.position / top;
        WriteValue(format, out, int32_t(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX)));
    }
}

void OSIControlScrollV::SetValue(int16_t tag, int16_t format, const void* in) {
    // The number is taken as a thumb position along the track and clamped to its travel, not as a
    // content offset.
    SetPosition(kVertical, rect_, state_, tag, format, in);
}
