// The torn-off strip of a picture-radio member: choosing cells from it, and letting go of
// its member.
#include "ui/popups/OSIRadioPictureWindow.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "ui/controls/OSIControlRadioPicture.h"
#include "ui/controls/OSIWindowTemplate.h"

// Keeps a member's strip open as a window that sets the control's value. A press or drag is turned
// into a cell, passed to the head with the member's index, and followed by a redraw. The chosen
// cell is not stored here: it is read from the member at each drawing.
OSIRadioPictureWindow* OSIRadioPictureWindow::Create(OSIPoint point, OSIControlRadioPicture* head,
                                                     OSIControlRadioPicture* member,
                                                     int32_t memberIndex) {
    return OSICreate<OSIRadioPictureWindow>(point, head, member, memberIndex);
}

OSIRadioPictureWindow::OSIRadioPictureWindow(OSIPoint point, OSIControlRadioPicture* head,
                                             OSIControlRadioPicture* member, int32_t memberIndex)
    : OSIWindow(0, kFlags), memberIndex_(memberIndex), head_(head), member_(member) {
    // The member's field is not set yet, so a refused window leaves nothing to clear.
    if (!head_ || !strip_.Read(member_)) {
        member_ = nullptr;
        throw 0;
    }
    MoveTo(point);
    SetSize(strip_.ContentSize());
    SetTitle(member_->GetTitle());
    Show(true);
}

OSIRadioPictureWindow::~OSIRadioPictureWindow() {
    // Reports the closing only while the member still points at this window, so a member that has
    // dropped it or holds another is left alone.
    if (member_ && member_->GetTornOff() == this) member_->TornOffClosed();
}

void OSIRadioPictureWindow::Draw(OSIEvent&) {
    strip_.Draw(*this, member_, member_->GetCell());
}

void OSIRadioPictureWindow::MouseEvent(OSIEvent& event) {
    // A held button without movement would otherwise set and notify the same cell again.
    if (event.what == kOSIMouseHeld || event.what == kOSIMouseUp) return;
    const OSIPoint size = GetSize();
    OSIRect content;
    content.Set(0, 0, size.h, size.v);
    if (!event.where.InRect(content)) return;
    OSIControlSetValueAndNotify(head_, memberIndex_, strip_.CellAt(event.where));
    OSIEvent none;
    // Drawn after the value is set, because Draw asks the member for its current cell.
    Draw(none);
}
