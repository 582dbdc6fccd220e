/*
 * Shows a scrolling list of rows, each with an id and a name, and turns clicks and keys into
 * selecting, opening, editing, adding and deleting items. RowRect places rows from scroll_, and
 * both drawing and hit testing walk down from row 0, cutting each row to the list area. Draw
 * begins with UpdateScroll, which brings selected_ into range and rereads scroll_ from the scroll
 * bar, so the key handling can step the selection and leave the correction to the redraw.
 */
#include "resedit/OSIResListWindow.h"

#include <algorithm>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "resedit/OSIResource.h"
#include "ui/controls/OSIControl.h"

namespace {
constexpr uint32_t kGivenFlags = 8;
enum : int32_t { kBackspace = 8, kUp = 38, kDown = 40, kKeyN = 78 };

OSIColor Grey(uint8_t level) {
    OSIColor c;
    return c.InitRGB(level, level, level);
}

// The row cut to the list area; empty (zero height) when nothing of it shows.
OSIRect Visible(const OSIRect& row, const OSIRect& area) {
    OSIRect c;
    c.Set(std::max(row.left, area.left), std::max(row.top, area.top),
          std::min(row.right, area.right), std::min(row.bottom, area.bottom));
    // A row at 10 to 28 against an area from 40 would get top 40 and bottom 28; raising the bottom
    // to 40 lets callers test for bottom above top.
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}
} // namespace

OSIResListWindow::OSIResListWindow(std::initializer_list<const void*> keys)
    : OSIResDependentWindow(kTemplate, kGivenFlags, keys), lastMouse_(OSIGetSeconds()) {}

OSIResListWindow::~OSIResListWindow() {
    // Windows that named this list as a key hold a pointer to it and must let go before it is
    // gone.
    CloseDependents(this);
}

void OSIResListWindow::Open(const OSIString& title) {
    BeginDraw();
    UpdateScroll();
    EndDraw();
    SetTitle(title);
    Show(true);
}

void OSIResListWindow::GetItem(int32_t, int32_t* id, OSIString* name) {
    *id = 0;
    *name = "No item";
}

OSIRect OSIResListWindow::ListArea() const {
    OSIRect r;
    if (OSIControl* c = GetControl(kListArea)) c->GetRect(&r);
    return r;
}

OSIRect OSIResListWindow::RowRect(int32_t row) const {
    const OSIRect area = ListArea();
    OSIRect r;
    // Worked out in 64 bits, since a long list exceeds the 16-bit coordinates; the clamp keeps
    // both edges within them, and a row far outside collapses to zero height.
    const int64_t top = int64_t(area.top) + int64_t(kRowHeight) * row - scroll_;
    r.Set(area.left, int(std::clamp<int64_t>(top, -32000, 32000)), area.right,
          int(std::clamp<int64_t>(top + kRowHeight, -32000, 32000)));
    return r;
}

void OSIResListWindow::UpdateScroll() {
    const int32_t n = CountItems();
    // The upper bound comes first: an empty list gives -1, then 0. So selected_ can be 0 with no
    // item behind it, and users of it ask HasItem.
    if (selected_ >= n) selected_ = n - 1;
    if (selected_ < 0) selected_ = 0;
    OSIControl* bar = GetControl(kScrollBar);
    if (!bar) return;
    const OSIRect area = ListArea();
    bar->SetScrollRange(area.bottom - area.top,
                        int32_t(std::min<int64_t>(int64_t(kRowHeight) * n, INT32_MAX)));
    int32_t value = 0;
    bar->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    // Read back after the range is set, so scroll_ follows whatever value the bar holds for the
    // new range.
    scroll_ = value;
}

void OSIResListWindow::Draw(OSIEvent&) {
    Resized(nullptr);
    const OSIRect area = ListArea();
    const OSIPoint size = GetSize();
    OSIRect strip;
    // The strip right of the list is painted before the controls, which would otherwise be
    // covered.
    strip.Set(area.right, 0, size.h, size.v);
    SetForeColor(Grey(160));
    PaintRect(strip);
    DrawControls();
    DrawItems();
    ClipRect(nullptr);
}

void OSIResListWindow::DrawItems() {
    const OSIRect area = ListArea();
    OSIRect r = RowRect(0);
    const int32_t n = CountItems();
    // Rows above the area are walked but not painted; the walk ends at the first row that starts
    // at or below the area's bottom.
    for (int32_t i = 0; i < n && r.top < area.bottom; ++i) {
        const OSIRect clip = Visible(r, area);
        if (clip.bottom > clip.top) {
            ClipRect(&clip);
            OSIRect idCell, nameCell, separator, line;
            // The cells leave the row's last pixel line and one pixel column free for the
            // separators painted below.
            idCell.Set(r.left, r.top, r.left + kIdWidth, r.bottom - 1);
            nameCell.Set(r.left + kIdWidth + 1, r.top, r.right, r.bottom - 1);
            separator.Set(r.left + kIdWidth, r.top, r.left + kIdWidth + 1, r.bottom);
            line.Set(r.left, r.bottom - 1, r.right, r.bottom);
            SetForeColor(Grey(190));
            PaintRect(idCell);
            PaintRect(nameCell);
            SetForeColor(Grey(160));
            PaintRect(separator);
            PaintRect(line);
            int32_t id = 0;
            OSIString name;
            GetItem(i, &id, &name);
            OSIString number;
            number.SetInt(id);
            SetForeColor(Grey(0));
            DrawString(int16_t(r.left + 68), int16_t(r.top + 2), name, 0);
            DrawString(int16_t(r.left + 4), int16_t(r.top + 2), number, 0);
            // Inverted last, so that background, lines and text flip together.
            if (i == selected_) InvertRect(r);
        }
        r.Offset(0, kRowHeight);
    }
    // The last row's clip would otherwise cut off the grey fill below it.
    ClipRect(nullptr);
    // Rows below the area are never drawn; what lies under the last row is grey.
    r.top = std::max(r.top, area.top);
    r.bottom = area.bottom;
    if (r.bottom > r.top) {
        SetForeColor(Grey(160));
        PaintRect(r);
    }
}

void OSIResListWindow::ControlChanged(OSIEvent& event) {
    if (event.message != kScrollBar) return;
    OSIControl* bar = GetControl(kScrollBar);
    if (!bar) return;
    int32_t value = 0;
    bar->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    // Scrolling from 40 to 60 gives -20, the same shift RowRect now applies to each row. scroll_
    // is updated before the redraw, so newly exposed rows land in the right place.
    const int32_t delta = scroll_ - value;
    scroll_ = value;
    ScrollRect(ListArea(), 0, delta);
    OSIUpdateWindow(this);
}

void OSIResListWindow::MouseEvent(OSIEvent& e) {
    // Measured from the last mouse event of any kind that came here, not only from the last press.
    const float interval = e.when - lastMouse_;
    lastMouse_ = e.when;
    if (e.what != kOSIMouseDown) return;
    const OSIRect area = ListArea();
    OSIRect r = RowRect(0);
    const int32_t n = CountItems();
    for (int32_t i = 0; i < n && r.top < area.bottom; ++i, r.Offset(0, kRowHeight)) {
        const OSIRect clip = Visible(r, area);
        // Tested against the visible part, so a click outside the list area misses the hidden part
        // of a cut row.
        if (clip.bottom <= clip.top || !e.where.InRect(clip)) continue;
        selected_ = i;
        // Redrawn first, so the new selection shows before an item opens or an edit starts.
        DrawNow();
        if (interval < kDoubleClick) {
            OpenItem(r, i);
        } else if (e.IsRightButton() || e.IsAltDown()) {
            // The separator column counts as part of the id; the name starts one pixel after it.
            if (e.where.h - r.left >= kIdWidth + 1)
                EditItemName(e, r, i);
            else
                EditItemID(e, r, i);
        }
        return;
    }
}

bool OSIResListWindow::EnterKey(OSIEvent&) {
    OSIRect r = RowRect(selected_);
    // On an empty list nothing opens, yet the key still counts as handled.
    if (HasItem(selected_)) OpenItem(r, selected_);
    return true;
}

void OSIResListWindow::KeyDown(OSIEvent& e) {
    switch (e.message) {
    case kKeyN:
        NewItem();
        InvalRect(nullptr);
        // InvalRect only marks the window, so the later redraw already finds the items in id
        // order.
        OSIResource::SortByID();
        break;
    case kBackspace:
        if (HasItem(selected_)) DeleteItem(selected_);
        InvalRect(nullptr);
        OSIResource::SortByID();
        break;
    case kUp:
        // May step to -1, or past the last row for the down key; UpdateScroll corrects it during
        // the redraw.
        --selected_;
        DrawNow();
        break;
    case kDown:
        ++selected_;
        DrawNow();
        break;
    default:
        break;
    }
}

void OSIResListWindow::Resized(OSIEvent*) {
    UpdateScroll();
}

OSIRect OSIResListWindow::NameCell(const OSIRect& rowRect) {
    OSIRect r = rowRect;
    r.left = int16_t(r.left + kIdWidth + 1);
    // Uses the left edge just moved, giving a fixed width of 256 whatever the window's width. With
    // the row at 0, growing by 2 on each side gives kIdWidth - 1 to kIdWidth + 259.
    r.right = int16_t(r.left + 256);
    r.Inset(-2, -2);
    OSIPoint origin;
    LocalToGlobal(origin);
    // The cell is returned in global coordinates, while the row came in local ones.
    r.Offset(origin.h, origin.v);
    return r;
}

OSIRect OSIResListWindow::IdCell(const OSIRect& rowRect) {
    OSIRect r = rowRect;
    // Takes in the separator column, so the id cell ends where the name cell begins before both
    // grow by 2.
    r.right = int16_t(r.left + kIdWidth + 1);
    r.Inset(-2, -2);
    OSIPoint origin;
    LocalToGlobal(origin);
    r.Offset(origin.h, origin.v);
    return r;
}
