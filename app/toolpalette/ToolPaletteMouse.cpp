// The tool palette's mouse: press, drag and release over the buttons, the drawers' pop-up
// rows and their tear-off.
#include "app/toolpalette/ToolDrawer.h"
#include "app/toolpalette/ToolDrawerMenu.h"
#include "app/toolpalette/ToolPalette.h"
#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "platform/windows/OSIScreen.h"

namespace {
bool InList(const Tool* list, const Tool* tool) {
    for (const Tool* t = list; t; t = t->nextInList)
        if (t == tool) return true;
    return false;
}
} // namespace

void ToolPalette::MouseEvent(OSIEvent& event) {
    if (!workSpace) return;
    switch (event.what) {
    case kOSIMouseDown: {
        // Must come before SetCurrentTool, or the release would compare the new tool with itself
        // and send no notices.
        RememberActiveTool();
        optionsRequest = event.IsRightButton() || event.IsAltDown();
        Tool* button = FindButtonAt(event.where);
        if (button) SetCurrentTool(button);
        OpenDrawerMenu(button);
        // Set before DragStep, which does nothing while tracking is off.
        tracking = true;
        DragStep(event);
        break;
    }
    case kOSIMouseDragged:
        DragStep(event);
        break;
    case kOSIMouseUp:
        tracking = false;
        // The row closes before the notices go out, and the options open last, for the tool the
        // gesture ended on.
        CloseDrawerMenu();
        NotifyToolSwitch();
        if (optionsRequest && workSpace->currentTool) (void)workSpace->currentTool->OpenOptions();
        break;
    default:
        break;
    }
}

void ToolPalette::OpenDrawerMenu(Tool* button) {
    // A press that asks for options opens no row, and an open row must be closed before another
    // can open.
    if (optionsRequest || !button || drawerMenu) return;
    if (!InList(workSpace->toolList, button) || !button->IsDrawer()) return;
    OSIPoint size;
    button->IconSize(size);
    OSIPoint at = ButtonOrigin(button);
    at.h = int16_t(at.h + size.h); // the button's top edge, just right of its icon
    LocalToGlobal(at);
    drawerMenu = ToolDrawerMenu::Create(at, static_cast<ToolDrawer*>(button));
}

void ToolPalette::CloseDrawerMenu() {
    delete drawerMenu;
    drawerMenu = nullptr;
}

// Tries three places in turn: the open row, where the member under the pointer becomes current; a
// button, which takes over from the row; and anywhere else, which tears an open drawer off. The
// row comes first because it is tested in screen coordinates.
void ToolPalette::DragStep(OSIEvent& event) {
    if (!tracking) return;
    OSIPoint global = event.where;
    LocalToGlobal(global);
    if (drawerMenu && global.InRect(drawerMenu->GetFrameRect())) {
        event.where = global;
        drawerMenu->GlobalToLocal(event.where);
        drawerMenu->BeginDraw();
        drawerMenu->MouseEvent(event);
        drawerMenu->EndDraw();
        // The row's MouseEvent leaves its answer in event.message, so the member can be looked up
        // only after that call.
        SetCurrentTool(drawerMenu->MemberFromMessage(event.message));
        return;
    }
    if (Tool* button = FindButtonAt(event.where)) {
        // Back on the current button, an open row stays open.
        if (button == workSpace->currentTool) return;
        if (drawerMenu) {
            // The drawer passed over keeps the member it had.
            SetCurrentTool(drawerMenu->GetMemberAtOpen());
            CloseDrawerMenu();
        }
        SetCurrentTool(button);
        OpenDrawerMenu(workSpace->currentTool);
        return;
    }
    if (drawerMenu) TearOffDrawer();
}

void ToolPalette::TearOffDrawer() {
    ToolDrawer* drawer = drawerMenu->drawer;
    // The drawer gets back the member it had when the row opened, undoing choices made while
    // dragging through it.
    SetCurrentTool(drawerMenu->GetMemberAtOpen());
    const OSIRect frame = drawerMenu->GetFrameRect();
    OSIRect content;
    const OSIPoint origin = GetContentOrigin();
    const OSIPoint size = GetSize();
    content.Set(origin.h, origin.v, origin.h + size.h, origin.v + size.v);
    const OSIRect stops[2] = {frame, content};
    const OSIPoint corner = OSIDragOutlineRect(frame, 2, stops);
    // A drop on the row or on the palette's own content cancels the tear-off. Tracking stays on,
    // so later drag steps still count.
    if (corner.h == kOSIDroppedOnZone && corner.v == kOSIDroppedOnZone) return;
    drawer->OpenPalette(corner);
    // Stops further drag steps of this press from changing the tool.
    tracking = false;
}
