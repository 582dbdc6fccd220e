// The pop-up row of a drawer's members that the tool palette opens beside the drawer's button
// while the mouse button is held. It changes nothing itself: it tells the palette which member
// lies under the pointer.
#pragma once
#include "platform/windows/OSIWindow.h"

class Tool;
class ToolDrawer;

class ToolDrawerMenu : public OSIWindow {
public:
    // No frame, content clicks, no shadow on the desk.
    static constexpr uint32_t kFlags = 0x20403;

    // The row shown and drawn with its content origin at the screen point, or null.
    static ToolDrawerMenu* Create(OSIPoint point, ToolDrawer* drawer);
    ToolDrawerMenu(OSIPoint point, ToolDrawer* drawer);
    // Hidden, and what it covered repainted at once.
    ~ToolDrawerMenu() override;

    Tool* GetMemberAtOpen() const { return memberAtOpen; }
    // The event's message after MouseEvent names this member.
    Tool* MemberFromMessage(int32_t message) const;

    // Any event: the message becomes the place of the member under the point, or of the
    // member current when the row opened.
    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    ToolDrawer* drawer = nullptr;
    Tool* memberAtOpen = nullptr;
};
