// Slider with a number box: geometry, drawing, dragging and typing.
#include "ui/controls/OSIControlSlider.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControlValues.h"

OSIControlSlider::OSIControlSlider(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                   int32_t flags, int32_t third, int32_t first, int32_t second)
    : OSIControlTextEntry(owner, rect, title, flags), minimum_(float(first * 0.001)),
      maximum_(float(second * 0.001)), value_(float(third * 0.001)) {
    kind_ = "SLID"_4cc;
    // The groove must be laid out before FillFromValue, which measures against its width. edit_ is
    // still null at this point, so the base Layout leaves the field alone.
    Layout();
    value_ = OSIClampMaxFirst(value_, minimum_, maximum_);
    FillFromValue();
    title_.SetFloat(value_, 3);
    // CreateEdit asks the virtual EditRect for its place, which works only from this constructor
    // on; in the base constructor it would still be pure virtual.
    CreateEdit();
    edit_->SetText(&title_);
}

// The field sits two pixels inside the 50-pixel frame that Draw puts at the right end.
OSIRect OSIControlSlider::EditRect() const {
    OSIRect r;
    r.Set(rect_.right - 48, rect_.top + 2, rect_.right - 2, rect_.bottom - 2);
    return r;
}

// The groove is nine pixels high around the middle and ends five pixels short of the number frame.
// A control from 0 to 200 across and 10 to 30 down gets a groove of 0 to 145 and 16 to 25, with a
// span of 141.
void OSIControlSlider::Layout() {
    const int m = (rect_.top + rect_.bottom) / 2;
    groove_.Set(rect_.left, m - 4, rect_.right - 55, m + 5);
    OSIControlTextEntry::Layout();
}

void OSIControlSlider::FillFromValue() {
    // An empty range would divide by zero, and a groove with no inner width has nothing to fill.
    if (maximum_ == minimum_ || Span() <= 0) {
        fill_ = 0;
        return;
    }
    const double fill = double(value_ - minimum_) * Span() / double(maximum_ - minimum_);
    // The limits are applied while fill is still a double, so only a number within the span is
    // converted. Half of the range over a span of 141 is 70.5 and becomes 70.
    fill_ = fill >= Span() ? Span() : fill > 0 ? int32_t(fill) : 0; // NaN gives 0
}

// The pointer sets the fill first and the value is worked out from it, so values move in
// whole-pixel steps. With a span of 141 and a range of 0 to 1, fill 70 gives about 0.496, which
// also goes into the field.
void OSIControlSlider::ValueFromMouse(int16_t h) {
    // A slider too narrow for an inner area holds its minimum.
    fill_ = std::clamp(int32_t(h - groove_.left), 0, std::max(Span(), 0));
    value_ = Span() > 0 ? float(double(maximum_ - minimum_) * fill_ / Span() + minimum_) : minimum_;
    value_ = OSIClampMaxFirst(value_, minimum_, maximum_);
    title_.SetFloat(value_, 3);
    if (edit_) edit_->SetText(&title_);
}

void OSIControlSlider::Draw() {
    OSIWindow* w = owner_;
    if (!w) return;
    OSIRect frame;
    frame.Set(rect_.right - 50, rect_.top, rect_.right, rect_.bottom);
    DrawFieldFrame(frame);
    if (edit_) edit_->Update();
    const OSIRect& g = groove_;
    OSIColor c;
    c.SetNamed(1);
    w->SetForeColor(c);
    w->DrawLine(g.left, g.top, int16_t(g.right - 1), g.top);
    w->DrawLine(g.left, g.top, g.left, int16_t(g.bottom - 1));
    c.SetNamed(3);
    w->SetForeColor(c);
    w->DrawLine(g.left, int16_t(g.bottom - 1), int16_t(g.right - 1), int16_t(g.bottom - 1));
    w->DrawLine(int16_t(g.right - 1), g.top, int16_t(g.right - 1), int16_t(g.bottom - 1));
    c.SetNamed(0);
    w->SetForeColor(c);
    OSIRect inner = g;
    inner.Inset(1, 1);
    w->FrameRect(inner);
    OSIRect bar;
    // The bar and the rest meet at fill_, which is taken as stored. Whoever changes the value must
    // bring fill_ up to date before drawing.
    bar.Set(g.left + 2, g.top + 2, g.left + 2 + fill_, g.bottom - 2);
    DrawRaisedBox(bar);
    c.SetNamed(4);
    w->SetForeColor(c);
    OSIRect rest;
    rest.Set(g.left + 2 + fill_, g.top + 2, g.right - 2, g.bottom - 2);
    w->PaintRect(rest);
}

void OSIControlSlider::Track(OSIEvent* e, bool* keep, bool* changed) {
    switch (e->what) {
    case kOSIMouseDown:
        // A press in the number field only moves the focus; it neither changes the value nor
        // starts a drag.
        if (e->where.InRect(EditRect())) {
            TakeFocus();
            *keep = *changed = false;
            break;
        }
        ValueFromMouse(e->where.h);
        TakeFocus();
        Draw();
        *keep = *changed = true;
        break;
    case kOSIMouseHeld:
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseDragged:
        ValueFromMouse(e->where.h);
        Draw();
        *keep = *changed = true;
        break;
    case kOSIMouseUp:
        *keep = *changed = false;
        break;
    default:
        break;
    }
}

void OSIControlSlider::Key(OSIEvent*, bool* changed) {
    if (!edit_ || !owner_) {
        *changed = false;
        return;
    }
    owner_->BeginDraw();
    *changed = true;
    edit_->GetText(&title_);
    // The field is not written back, so typing is never disturbed. In a range of 10 to 20, the "1"
    // typed on the way to "15" gives a value of 10 while the field still reads "1".
    value_ = OSIClampMaxFirst(OSIReadNumber(title_), minimum_, maximum_);
    FillFromValue();
    Draw();
    owner_->EndDraw();
}

void OSIControlSlider::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum:
        OSIWriteValue(format, minimum_, out);
        break;
    case kTagMaximum:
        OSIWriteValue(format, maximum_, out);
        break;
    case kTagValue: {
        float v = value_;
        // SetValue may have stored a value outside the range. The order of the tests matters only
        // for a reversed range: with 10 to 0, a value of 5 reads as 10 here, while
        // OSIClampMaxFirst would give 0.
        if (v < minimum_)
            v = minimum_;
        else if (v > maximum_)
            v = maximum_;
        OSIWriteValue(format, v, out);
        break;
    }
    default:
        break;
    }
}

void OSIControlSlider::SetValue(int16_t tag, int16_t format, const void* in) {
    switch (tag) {
    case kTagMinimum:
        minimum_ = OSIReadFloat(format, in);
        break;
    case kTagMaximum:
        maximum_ = OSIReadFloat(format, in);
        break;
    case kTagValue:
        value_ = OSIReadFloat(format, in);
        // The fill is limited to the groove even when the value is out of range, while the text
        // shows the value as given. Both must be ready before Draw.
        FillFromValue();
        title_.SetFloat(value_, 3);
        if (edit_) edit_->SetText(&title_);
        Draw();
        break;
    default:
        break;
    }
}
