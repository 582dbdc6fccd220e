/*
 * Measures, hit-tests, looks up and draws the rows of a menu. All of the row work goes through
 * OSIWalkMenuRows, so a row's place is the same for the pointer and for the drawing as long as
 * callers pass the same list, count and top. A scrolled menu just passes a smaller top. The widths
 * from OSIMeasureMenu are handed back to OSIDrawMenuRow to line up the columns.
 */
#include "ui/popups/OSIMenuRows.h"

#include <algorithm>

#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"

namespace {
void SetGrey(OSIWindow& w, int32_t grey) {
    OSIColor c;
    c.SetNamed(grey);
    w.SetForeColor(c);
}

OSIRect R(int l, int t, int r, int b) {
    OSIRect rect;
    rect.Set(l, t, r, b);
    return rect;
}
} // namespace

OSIMenuColumns OSIMeasureMenu(OSIWindow& window, const OSIStringList& list, int32_t count) {
    OSIMenuColumns c;
    OSIWalkMenuRows(list, count, 0, [&](const OSIMenuRow& row) {
        if (row.IsSeparator()) {
            c.height += kOSIMenuSeparatorHeight;
            return false;
        }
        c.height += kOSIMenuItemHeight;
        if (row.state == 2) c.mark = 16;
        c.label = std::max(c.label, window.StringWidth(row.label, 0));
        c.suffix = std::max(c.suffix, window.StringWidth(row.suffix, 0));
        return false;
    });
    // One marked row widens the mark column for the whole menu. Without marks, a widest label of
    // 50 and a widest suffix of 20 give columns of 12, 62 and 32; without suffixes the last stays
    // 0.
    if (c.mark < 16) c.mark = 12;
    c.label += 12;
    if (c.suffix > 0) c.suffix += 12;
    return c;
}

// Choices count items only. With top 2 and the rows item, separator, item, the tops are 2, 16 and
// 24, so a point at v = 30 gives choice 1 although the row's list index is 2. A point on the
// separator gives -1.
int32_t OSIMenuChoiceAt(const OSIStringList& list, int32_t count, int32_t top, OSIPoint point,
                        int32_t width) {
    int32_t found = -1;
    OSIWalkMenuRows(list, count, top, [&](const OSIMenuRow& row) {
        if (row.IsSeparator()) return false;
        if (point.InRect(R(1, row.top, width - 1, row.top + kOSIMenuItemHeight))) {
            found = row.choice;
            return true;
        }
        return false;
    });
    return found;
}

bool OSIFindMenuChoice(const OSIStringList& list, int32_t count, int32_t top, int32_t choice,
                       OSIMenuRow* out) {
    // Separators carry choice -1, so without this test a search for "no choice" would find the
    // first separator.
    if (choice < 0) return false;
    bool found = false;
    OSIWalkMenuRows(list, count, top, [&](const OSIMenuRow& row) {
        if (row.choice != choice) return false;
        *out = row;
        found = true;
        return true;
    });
    return found;
}

void OSIDrawMenuRow(OSIWindow& w, const OSIMenuRow& row, const OSIMenuColumns& c, int32_t width) {
    const int t = row.top;
    if (row.IsSeparator()) {
        SetGrey(w, 3);
        w.DrawLine(5, int16_t(t + 4), int16_t(width - 5), int16_t(t + 4));
        SetGrey(w, 0);
        w.DrawLine(4, int16_t(t + 3), int16_t(width - 6), int16_t(t + 3));
        return;
    }
    // Engraved: a light copy 1 pixel right and down, then black.
    for (int pass = 0; pass < 2; ++pass) {
        const int d = pass == 0 ? 1 : 0;
        SetGrey(w, pass == 0 ? 3 : 0);
        if (row.state == 2) w.PaintOval(R(6 + d, t + 4 + d, 11 + d, t + 9 + d));
        w.DrawString(int16_t(1 + c.mark + d), int16_t(t + 1 + d), row.label, 0);
        w.DrawString(int16_t(1 + c.mark + c.label + d), int16_t(t + 1 + d), row.suffix, 0);
    }
}

void OSIDrawMenuFrame(OSIWindow& w, int32_t width, int32_t height) {
    SetGrey(w, 2);
    w.PaintRect(R(1, 1, width - 1, height - 1));
    SetGrey(w, 5);
    w.DrawLine(0, 0, int16_t(width - 1), 0);
    w.DrawLine(0, 0, 0, int16_t(height - 1));
    SetGrey(w, 1);
    w.DrawLine(0, int16_t(height - 1), int16_t(width - 1), int16_t(height - 1));
    w.DrawLine(int16_t(width - 1), 0, int16_t(width - 1), int16_t(height - 1));
}
