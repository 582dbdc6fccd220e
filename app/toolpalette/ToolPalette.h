// The tool palette: the floating column of buttons of the attached workspace's tools. A click
// makes a tool current; a drawer's button pops up the row of its members while the button is
// held, and dragging out of that row tears the drawer off into a palette of its own. The
// activation notices go out once per gesture, at the release, between the tool that acted at
// the press and the one that acts after it.
#pragma once
#include "app/palette/BasePalette.h"
#include "app/workspace/WorkSpacePalettes.h"

class Tool;
class ToolDrawerMenu;

class ToolPalette : public BasePalette, public WorkSpaceToolPalette {
public:
    // Frame kind 1 (14-pixel title bar), content clicks, and the bits of a palette.
    static constexpr uint32_t kFlags = 0x1c01;
    static constexpr OSIType kType = "TOOL"_4cc;

    // The one tool palette, or null.
    static ToolPalette* Get();

    // Unattached, empty and hidden, at its default place.
    ToolPalette();
    ~ToolPalette() override;

    // Attaches the palette to the workspace (or to none), sending the deactivate and activate
    // notices and moving the drawers' palettes with it.
    void SetWorkSpace(WorkSpace* workspace) override;
    // Makes a tool current from outside the palette (a button or a drawer's member), with the
    // notices of a click.
    void SelectTool(Tool* tool);
    // After a change of the icon size: the palette and every drawer's palette are fitted again.
    void IconSizeChanged();

    // The three selection steps, also run by the drawers' palettes around their clicks.
    void RememberActiveTool();
    void SetCurrentTool(Tool* tool);
    void NotifyToolSwitch();
    void ShowDrawerPalettes(bool show);

    void MouseEvent(OSIEvent& event) override;
    void Activated(OSIEvent& event) override;
    void GetToolTip(OSIEvent& event, OSIString& text) override;
    void Draw(OSIEvent& event) override;
    void PlaceDefault() override;

    WorkSpace* GetWorkSpace() const { return workSpace; }
    ToolDrawerMenu* GetDrawerMenu() const { return drawerMenu; }
    // A button's origin in content coordinates (the sum of the earlier buttons' advances).
    OSIPoint ButtonOrigin(const Tool* button);

    bool optionsRequest = false;
    WorkSpace* workSpace = nullptr;
    ToolDrawerMenu* drawerMenu = nullptr;
    Tool* activeAtPress = nullptr;
    bool tracking = false;

private:
    void FitToButtons();
    Tool* FindButtonAt(OSIPoint point);
    void OpenDrawerMenu(Tool* button);
    void CloseDrawerMenu();
    // The drag step of a press, a move and the end of a press.
    void DragStep(OSIEvent& event);
    void TearOffDrawer();
    // The palette, and first the open row, redrawn at once.
    void RedrawNow();
};

// Registers the tool palette's maker for the palette set and the palette for the workspaces
// (made at start-up with the other palettes).
void RegisterToolPalette();
// Removes the workspaces' link to the tool palette before it goes.
void UnregisterToolPalette();
