// Geometry and drawing of a picture-radio member's strip of cells.
#include "ui/popups/OSIRadioPictureStrip.h"

#include "platform/image/OSIImage.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControlRadioPicture.h"

// Measures a member's picture as a row of cells the size of the member, then draws that row into a
// window. Read must succeed before the other methods are used, since they work from the sizes it
// stores.
bool OSIRadioPictureStrip::Read(const OSIControlRadioPicture* member) {
    if (!member || !member->GetPicture()) return false;
    const OSIRect& r = member->Rect();
    cellWidth = r.right - r.left;
    cellHeight = r.bottom - r.top;
    width = member->GetPicture()->Width();
    height = member->GetPicture()->Height();
    // A member 20 by 16 needs a picture at least 20 by 32: one cell across and two rows down.
    return cellWidth > 0 && cellHeight > 0 && width >= cellWidth && height >= 2 * cellHeight;
}

OSIPoint OSIRadioPictureStrip::ContentSize() const {
    OSIPoint size;
    size.Set(width, height >> 1);
    return size;
}

void OSIRadioPictureStrip::Draw(OSIWindow& window, const OSIControlRadioPicture* member,
                                int32_t highlighted) const {
    const OSIImage* picture = member->GetPicture();
    for (int32_t k = 0; k * cellWidth < width; ++k) {
        const int32_t left = k * cellWidth, right = left + cellWidth;
        // The highlight only changes the source row; the destination stays at the top. A
        // highlighted number that matches no k leaves the whole strip in the first row's look.
        const int32_t top = k == highlighted ? cellHeight : 0;
        OSIRect source, dest;
        source.Set(left, top, right, top + cellHeight);
        dest.Set(left, 0, right, cellHeight);
        window.DrawImage(picture, source, dest);
    }
}
