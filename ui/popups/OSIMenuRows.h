// The rows of a pop-up menu's string list, shared by the plain and the hierarchical menu:
// items 14 pixels high, separators 8, counted from a top; their measuring, hit testing and
// engraved drawing.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSIStringList.h"

class OSIWindow;

constexpr int32_t kOSIMenuItemHeight = 14;
constexpr int32_t kOSIMenuSeparatorHeight = 8;

struct OSIMenuRow {
    int32_t item = 0;    // index in the list
    int32_t choice = -1; // choice number; -1 for a separator
    int32_t top = 0;
    int state = 0; // 0 separator, 1 plain, 2 marked
    OSIString label;
    OSIString suffix;
    bool IsSeparator() const { return state == 0; }
};

// Calls visit(row) for each row from the top; a visit that returns true ends the walk.
template <typename Visit>
void OSIWalkMenuRows(const OSIStringList& list, int32_t count, int32_t top, Visit visit) {
    int32_t choice = 0;
    for (int32_t i = 0; i < count; ++i) {
        OSIMenuRow row;
        row.item = i;
        row.top = top;
        list.GetMenuItem(i, &row.label, &row.suffix, &row.state);
        row.choice = row.IsSeparator() ? -1 : choice;
        if (visit(row)) return;
        if (row.IsSeparator()) {
            top += kOSIMenuSeparatorHeight;
        } else {
            top += kOSIMenuItemHeight;
            ++choice;
        }
    }
}

// Column widths and the rows' height of a menu (inside a drawing bracket of the window).
struct OSIMenuColumns {
    int32_t mark = 0, label = 0, suffix = 0, height = 0;
};
OSIMenuColumns OSIMeasureMenu(OSIWindow& window, const OSIStringList& list, int32_t count);

// The choice whose row holds the point (1 pixel in from the sides of a menu width wide), or -1.
int32_t OSIMenuChoiceAt(const OSIStringList& list, int32_t count, int32_t top, OSIPoint point,
                        int32_t width);
// The row of a choice; false when there is none.
bool OSIFindMenuChoice(const OSIStringList& list, int32_t count, int32_t top, int32_t choice,
                       OSIMenuRow* row);
// The menu's grey face with its light top-left and dark bottom-right edges.
void OSIDrawMenuFrame(OSIWindow& window, int32_t width, int32_t height);
// A separator's engraved line, or an item's engraved mark, label and suffix.
void OSIDrawMenuRow(OSIWindow& window, const OSIMenuRow& row, const OSIMenuColumns& columns,
                    int32_t width);
