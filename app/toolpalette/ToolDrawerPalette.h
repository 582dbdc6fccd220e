// The floating palette of one tool drawer: its members side by side, the current one pressed,
// under a small title bar with the drawer's name and a close box. Clicks choose the member
// through the tool palette's selection steps.
#pragma once
#include "platform/windows/OSIWindow.h"

class ToolDrawer;

class ToolDrawerPalette : public OSIWindow {
public:
    // Frame kind 1 (14-pixel title bar), close box, content clicks.
    static constexpr uint32_t kFlags = 0x409;

    // The palette shown with its content origin at the screen point, or null.
    static ToolDrawerPalette* Create(OSIPoint point, ToolDrawer* drawer);
    ToolDrawerPalette(OSIPoint point, ToolDrawer* drawer);
    // Clears the drawer's palette.
    ~ToolDrawerPalette() override;

    // The content becomes the members' row.
    void FitToMembers();

    void MouseEvent(OSIEvent& event) override;
    void KeyDown(OSIEvent& event) override;
    void CloseRequest(OSIEvent& event) override;
    void Moved(OSIEvent* event) override;
    void GetToolTip(OSIEvent& event, OSIString& text) override;
    void Draw(OSIEvent& event) override;

    ToolDrawer* drawer = nullptr;
    bool optionsRequest = false;
};
