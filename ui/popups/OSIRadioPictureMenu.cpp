// The picture menu of a picture-radio member: placement, drawing and the cell under moves.
#include "ui/popups/OSIRadioPictureMenu.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "ui/controls/OSIControlRadioPicture.h"

// Shows a member's cells in a small window and remembers which one the pointer is on. The
// constructor measures, sizes, places and shows it; later drag events move the highlight and
// redraw, and the highlighted cell stays readable until the window goes.
OSIRadioPictureMenu* OSIRadioPictureMenu::Create(OSIControlRadioPicture* member) {
    return OSICreate<OSIRadioPictureMenu>(member);
}

OSIRadioPictureMenu::OSIRadioPictureMenu(OSIControlRadioPicture* member)
    : OSIWindow(0, kFlags), member_(member) {
    // Must come first: the size and the hit test both use these measurements, and a zero cell
    // width would make CellAt divide by zero.
    if (!strip_.Read(member_)) throw 0;
    highlighted_ = member_->GetCell();
    SetSize(strip_.ContentSize());
    OSIPoint corner;
    corner.Set(member_->Rect().right, member_->Rect().top);
    if (OSIWindow* owner = member_->GetOwner()) owner->LocalToGlobal(corner);
    MoveTo(corner);
    Show(true);
    OSIUpdateWindow(this);
}

OSIRadioPictureMenu::~OSIRadioPictureMenu() {
    Show(false);
    OSIUpdateWindow(nullptr);
}

void OSIRadioPictureMenu::Draw(OSIEvent&) {
    strip_.Draw(*this, member_, highlighted_);
}

void OSIRadioPictureMenu::MouseEvent(OSIEvent& event) {
    if (event.what != kOSIMouseDragged) return;
    const OSIPoint size = strip_.ContentSize();
    OSIRect content;
    content.Set(0, 0, size.h, size.v);
    // Off the strip the highlight returns to the member's current cell. Inside, with cells 20
    // wide, a point at 45 gives cell 2.
    const int32_t cell =
        event.where.InRect(content) ? strip_.CellAt(event.where) : member_->GetCell();
    if (cell == highlighted_) return;
    highlighted_ = cell;
    OSIEvent none;
    Draw(none);
}
