// The strip of a picture-radio member's cells as its picture menu and torn-off window show
// it: sizes, the cell under a point, and drawing with one cell in its chosen look.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"

class OSIControlRadioPicture;
class OSIWindow;

struct OSIRadioPictureStrip {
    int32_t cellWidth = 0;  // the member's width
    int32_t cellHeight = 0; // the member's height
    int32_t width = 0;      // the picture's width
    int32_t height = 0;     // the picture's height

    // False when the member has no picture or its picture holds not one whole cell in both
    // looks (narrower than the member or lower than twice its height).
    bool Read(const OSIControlRadioPicture* member);
    // The content: the picture's width, half its height.
    OSIPoint ContentSize() const;
    // Integer division of the point's horizontal coordinate by the cell width.
    int32_t CellAt(OSIPoint point) const { return point.h / cellWidth; }
    // Every cell from the first row of cells, the highlighted one from the second row.
    void Draw(OSIWindow& window, const OSIControlRadioPicture* member, int32_t highlighted) const;
};
