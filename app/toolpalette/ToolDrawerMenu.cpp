/*
 * Shows a drawer's members as a row and turns a mouse position over it into a member's place,
 * which MemberFromMessage changes back into the tool.
 */
#include "app/toolpalette/ToolDrawerMenu.h"

#include "app/toolpalette/ToolDrawer.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"

ToolDrawerMenu* ToolDrawerMenu::Create(OSIPoint point, ToolDrawer* drawer) {
    return OSICreate<ToolDrawerMenu>(point, drawer);
}

ToolDrawerMenu::ToolDrawerMenu(OSIPoint point, ToolDrawer* owner)
    : OSIWindow(0, kFlags), drawer(owner), memberAtOpen(owner->currentMember) {
    SetSize(drawer->MemberRowSize());
    MoveTo(point);
    Show(true);
    OSIUpdateWindow(this);
}

ToolDrawerMenu::~ToolDrawerMenu() {
    Show(false);
    OSIUpdateWindow(nullptr);
}

Tool* ToolDrawerMenu::MemberFromMessage(int32_t message) const {
    return drawer->MemberAtIndex(message);
}

void ToolDrawerMenu::MouseEvent(OSIEvent& event) {
    // A pointer does not fit the 32-bit message: the member's place in the row stands for it.
    Tool* member = drawer->MemberAt(event.where);
    // Off the row, the member current at opening is reported, so leaving the row returns to the
    // earlier choice; if there was none, the message is -1 and stands for no member.
    event.message = drawer->MemberIndex(member ? member : memberAtOpen);
}

void ToolDrawerMenu::Draw(OSIEvent&) {
    drawer->DrawMemberRow(*this, kIconOptionsMark, drawer->ActiveTool());
}
