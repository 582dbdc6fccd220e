// List control: drawing of frame, rules and rows, selection by click, scrolling by offsets.
#include "ui/controls/OSIControlList.h"

#include <algorithm>
#include <cstdint>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControlValues.h"

OSIControlList::OSIControlList(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                               int32_t flags, int32_t third, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "LIST"_4cc;
    // Two pixels above and two below the rows make up the 4. A height of 100 leaves 96, which
    // holds 6 rows of 14, so the control becomes 88 high and the last row is not cut.
    rect_.bottom =
        int16_t(rect_.top + ((rect_.bottom - rect_.top - 4) / kRowHeight) * kRowHeight + 4);
    // A number no string list can have gives an empty list, as a missing resource does.
    const int16_t resource = (third >= 0 && third <= 9999) ? int16_t(third) : int16_t(0);
    items_.reset(OSIStringList::Create(resource));
}

OSIRect OSIControlList::Inner() const {
    OSIRect r = rect_;
    r.Inset(2, 2);
    return r;
}

int32_t OSIControlList::RowAt(OSIPoint where) const {
    // The sum is done in 64 bits so that adding the offset cannot overflow. With top 100, offset
    // 28 and v 110 it is 36, which is row 2.
    int64_t row = (int64_t(where.v) - rect_.top + offsetV_ - 2) / kRowHeight;
    // The lower limit is applied first, so that an empty list ends at Count() - 1, which is -1,
    // and not at 0.
    if (row < 0) row = 0;
    if (row >= Count()) row = Count() - 1;
    return int32_t(row);
}

int32_t OSIControlList::VisibleRows() const {
    return (rect_.bottom - rect_.top - 4) / kRowHeight;
}

// The counterpart of RowAt: with top 100 and offset 28, row 2 starts at 102 and runs to 116, which
// takes in the v of 110 that RowAt maps to it.
int OSIControlList::BandTop(int row) const {
    return int(rect_.top) + 2 + kRowHeight * row - offsetV_;
}

void OSIControlList::Draw() {
    DrawEtchedFrame(rect_, 0);
    const OSIRect inner = Inner();
    // Rules and text can reach past the inner area when scrolled or long, so they are clipped to
    // keep them off the frame just drawn.
    owner_->ClipRect(&inner);
    DrawItems();
    owner_->ClipRect(nullptr);
}

void OSIControlList::DrawItems() {
    OSIWindow* w = owner_;
    const OSIRect r = Inner();
    const int h = offsetH_;
    OSIColor c;
    c.SetNamed(2);
    w->SetForeColor(c);
    w->PaintRect(r);
    // The rules repeat every 14 pixels, so only the remainder of the offset matters: an offset of
    // 30 moves them up by 2. They fill the area to its bottom, below the last row too.
    for (int y = r.top + 10 - offsetV_ % kRowHeight; y < r.bottom; y += kRowHeight) {
        c.Set(140, 140, 140);
        w->SetForeColor(c);
        w->DrawLine(int16_t(r.left + 3 - h), int16_t(y), int16_t(r.right - 5 - h), int16_t(y));
        c.Set(180, 180, 180);
        w->SetForeColor(c);
        w->DrawLine(int16_t(r.left + 3 - h), int16_t(y + 1), int16_t(r.right - 5 - h),
                    int16_t(y + 1));
    }
    if (!items_) return;
    const int x = r.left + 16 - h;
    for (int i = 0; i < items_->Count(); ++i) {
        const int band = BandTop(i);
        // Rows wholly outside the inner area would be clipped away anyway.
        if (band + kRowHeight <= r.top || band >= r.bottom) continue;
        const int y = band + 2;
        const OSIString text = items_->GetItem(i);
        if (i == selected_) {
            // The width is measured in the same style the text is drawn in, so the box clears it
            // by 4 pixels on both sides: it starts at 12 where the text starts at 16, and ends at
            // 20 plus the width.
            const int width = w->StringWidth(text, 2);
            c.Set(128, 0, 128);
            w->SetForeColor(c);
            OSIRect box;
            box.Set(r.left + 12 - h, y, r.left + 20 - h + width, y + 12);
            w->PaintRect(box);
            c.SetNamed(5);
            w->SetForeColor(c);
            w->DrawString(int16_t(x), int16_t(y), text, 2);
        } else {
            c.SetNamed(3);
            w->SetForeColor(c);
            w->DrawString(int16_t(x + 1), int16_t(y + 1), text, 0);
            c.SetNamed(0);
            w->SetForeColor(c);
            w->DrawString(int16_t(x), int16_t(y), text, 0);
        }
    }
}

// Redraws the whole content with the clip narrowed to one row, so background, rules and text match
// a full drawing. Cutting the band to the inner area keeps a half-scrolled row off the frame.
void OSIControlList::DrawBand(int row) {
    OSIRect band;
    band.Set(rect_.left, BandTop(row), rect_.right, BandTop(row) + kRowHeight);
    band.ClipTo(Inner());
    owner_->ClipRect(&band);
    DrawItems();
    owner_->ClipRect(nullptr);
}

void OSIControlList::Track(OSIEvent* e, bool* keep, bool* changed) {
    if (e->what != kOSIMouseDown) {
        if (e->what == kOSIMouseHeld || e->what == kOSIMouseDragged || e->what == kOSIMouseUp)
            *keep = *changed = false;
        return;
    }
    *keep = false;
    *changed = false;
    if (!items_) return;
    const int32_t row = RowAt(e->where);
    if (row == selected_) return;
    const int previous = selected_;
    // The selection must change before either band is drawn, because DrawItems decides by
    // selected_ which row to highlight. The first call then clears the old row and the second
    // marks the new one.
    selected_ = int16_t(row);
    DrawBand(previous);
    DrawBand(selected_);
    *changed = true;
}

void OSIControlList::GetValue(int16_t tag, int16_t format, void* out) {
    int32_t v;
    if (tag == 0)
        v = offsetH_;
    else if (tag == 1)
        v = offsetV_;
    else if (tag == kTagValue)
        v = selected_;
    else
        return;
    if (format == kFormatInt)
        *static_cast<int32_t*>(out) = v;
    else
        *static_cast<float*>(out) = float(v);
}

void OSIControlList::SetValue(int16_t tag, int16_t format, const void* in) {
    if (tag == kTagTitle) {
        if (!items_) return;
        OSIAppendOrClear(*items_, in);
        if (!in) {
            // An emptied list must not keep a selection or scrolling that belonged to its former
            // rows.
            selected_ = 0;
            offsetH_ = offsetV_ = 0;
        }
        if (owner_) owner_->InvalRect(&rect_);
        return;
    }
    int32_t v;
    if (format == kFormatInt) {
        v = *static_cast<const int32_t*>(in);
    } else {
        const float f = *static_cast<const float*>(in);
        // f == f fails only for NaN, which becomes 0. The limits are the largest floats inside the
        // int32_t range, so the conversion cannot overflow.
        v = f == f ? int32_t(std::clamp(f, -2147483520.0f, 2147483520.0f)) : 0;
    }
    if (tag == kTagValue) {
        // The row is not compared with Count(); a number past the end matches no row in DrawItems,
        // so nothing is highlighted.
        selected_ = int16_t(v);
        return;
    }
    if (tag != 0 && tag != 1) return;
    // Offsets are kept within what the drawing's 16-bit coordinates can follow.
    v = std::clamp(v, -30000, 30000);
    int32_t& offset = tag == 0 ? offsetH_ : offsetV_;
    const int32_t old = offset;
    offset = v;
    // Without a window the offset is still stored and is used at the next drawing.
    if (!owner_) return;
    const OSIRect inner = Inner();
    // The pixels already shown are moved by the opposite of the offset's change: going from 0 to
    // 28 passes -28, as BandTop falls by 28 for each row.
    owner_->BeginDraw();
    if (tag == 0)
        owner_->ScrollRect(inner, old - v, 0);
    else
        owner_->ScrollRect(inner, 0, old - v);
    owner_->EndDraw();
    owner_->BeginPaint();
    // DrawItems sets no clip of its own and draws within the one in force between BeginPaint and
    // EndPaint.
    DrawItems();
    owner_->EndPaint();
}
