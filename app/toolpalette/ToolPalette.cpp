/*
 * Lays out, draws and hit-tests the tool buttons by walking the workspace's toolList and summing
 * the buttons' advances, so the three walks must step alike. Switching tools takes three steps in
 * order: RememberActiveTool, then SetCurrentTool as often as the gesture needs, then
 * NotifyToolSwitch, which compares the remembered tool with the final one. SelectTool runs the
 * three at once. The maker links the new palette to the workspaces, and the destructor takes that
 * link back.
 */
#include "app/toolpalette/ToolPalette.h"

#include "app/toolpalette/ToolDrawerMenu.h"
#include "app/tools/Tool.h"
#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"

namespace {
ToolPalette* gToolPalette = nullptr;

// Where the palette's content sits until the user moves it.
constexpr int16_t kDefaultH = 4;
constexpr int16_t kDefaultV = 40;

Tool* ActiveOf(Tool* tool) {
    return tool ? tool->ActiveTool() : nullptr;
}

class ToolPaletteMaker final : public PaletteMaker {
public:
    BasePalette* Make() override {
        ToolPalette* palette = OSICreate<ToolPalette>();
        if (palette) SetWorkSpaceToolPalette(palette);
        return palette;
    }
};
ToolPaletteMaker gMaker;
} // namespace

void RegisterToolPalette() {
    RegisterPaletteMaker(PaletteSlot::kTool, &gMaker);
}

ToolPalette* ToolPalette::Get() {
    return gToolPalette;
}

ToolPalette::ToolPalette() : BasePalette(0, kFlags) {
    type = kType;
    SetTitle(OSIString());
    gToolPalette = this;
    SetWorkSpace(nullptr);
    PlaceDefault();
}

ToolPalette::~ToolPalette() {
    CloseDrawerMenu();
    if (GetWorkSpaceToolPalette() == this) SetWorkSpaceToolPalette(nullptr);
    // Cleared only while it still points here, so destroying one palette can't unregister another.
    if (gToolPalette == this) gToolPalette = nullptr;
}

void ToolPalette::PlaceDefault() {
    OSIPoint at;
    at.Set(kDefaultH, kDefaultV);
    MoveByProgram(at);
}

// The old workspace's drawer palettes are hidden and its tool deactivated before workSpace
// changes, because ShowDrawerPalettes works through that member. With null the palette is left
// attached to nothing and fitted to no buttons.
void ToolPalette::SetWorkSpace(WorkSpace* workspace) {
    // The notices' result words ask for nothing here: the new workspace's windows are drawn
    // anyway.
    if (workSpace) {
        ShowDrawerPalettes(false);
        if (workSpace->currentTool) (void)workSpace->currentTool->Deactivate();
    }
    workSpace = workspace;
    if (workSpace) {
        if (workSpace->currentTool) (void)workSpace->currentTool->Activate();
        ShowDrawerPalettes(true);
    }
    FitToButtons();
    OSIUpdateWindow(this);
}

void ToolPalette::SelectTool(Tool* tool) {
    RememberActiveTool();
    SetCurrentTool(tool);
    NotifyToolSwitch();
}

void ToolPalette::IconSizeChanged() {
    FitToButtons();
    // Follows nextTool from the first tool rather than the workspace's toolList, so it doesn't
    // depend on an attached workspace.
    for (Tool* t = Tool::GetFirstTool(); t; t = t->nextTool)
        t->IconSizeChanged();
}

void ToolPalette::RememberActiveTool() {
    if (workSpace) activeAtPress = ActiveOf(workSpace->currentTool);
}

// Takes a button or a drawer's member: owner gives the button that becomes current, ActiveTool the
// tool that acts. Owner is used unchecked, so it must be set for plain buttons too. The acting
// tools are compared, not the buttons, and an unchanged one returns without a redraw. No notices
// go out here.
void ToolPalette::SetCurrentTool(Tool* tool) {
    if (!workSpace || !tool) return;
    Tool* active = ActiveOf(workSpace->currentTool);
    Tool* button = tool->owner;
    Tool* newActive = tool->ActiveTool();
    if (active == newActive) return;
    button->SetActiveTool(newActive);
    workSpace->currentTool = button;
    RedrawNow();
}

void ToolPalette::NotifyToolSwitch() {
    if (!workSpace) return;
    Tool* now = ActiveOf(workSpace->currentTool);
    if (now == activeAtPress) return;
    Object* edited = workSpace->GetEditedObject();
    const int32_t before = activeAtPress ? activeAtPress->AcceptsObject(edited) : 0;
    const int32_t after = now ? now->AcceptsObject(edited) : 0;
    // The windows are redrawn when the two answers for the edited object differ (1 ^ 0 = 1), or
    // when a notice asks for it. With equal answers (1 ^ 1 = 0) the notices' result words alone
    // decide.
    int32_t change = before ^ after;
    if (activeAtPress) change |= activeAtPress->Deactivate();
    if (now) change |= now->Activate();
    if (change) WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

void ToolPalette::ShowDrawerPalettes(bool show) {
    if (!workSpace) return;
    for (Tool* t = workSpace->toolList; t; t = t->nextInList) {
        if (show)
            t->ShowPalette();
        else
            t->HidePalette();
    }
}

void ToolPalette::Activated(OSIEvent& event) {
    ShowDrawerPalettes(event.message != 0);
}

// With advances of (0, 20), the third button starts at (0, 40). A button that isn't in the list
// gets the point after the last one.
OSIPoint ToolPalette::ButtonOrigin(const Tool* button) {
    OSIPoint origin;
    for (Tool* t = workSpace ? workSpace->toolList : nullptr; t && t != button; t = t->nextInList) {
        OSIPoint advance;
        origin = origin + t->ButtonAdvance(advance);
    }
    return origin;
}

void ToolPalette::FitToButtons() {
    OSIPoint size;
    OSIPoint origin;
    for (Tool* t = workSpace ? workSpace->toolList : nullptr; t; t = t->nextInList) {
        OSIRect r;
        (void)t->DrawIcon(0, r);
        // The icon's rectangle moves to the button's place, and the largest right and bottom edges
        // become the palette's size.
        r.Offset(origin.h, origin.v);
        if (r.right > size.h) size.h = r.right;
        if (r.bottom > size.v) size.v = r.bottom;
        OSIPoint advance;
        origin = origin + t->ButtonAdvance(advance);
    }
    SizeByProgram(size);
    InvalRect(nullptr);
}

// Tests the icon's own area, so a point beside a narrow button or in a gap between icons finds
// null.
Tool* ToolPalette::FindButtonAt(OSIPoint point) {
    OSIPoint origin;
    for (Tool* t = workSpace ? workSpace->toolList : nullptr; t; t = t->nextInList) {
        OSIPoint size;
        t->IconSize(size);
        OSIRect hit;
        hit.Set(origin.h, origin.v, origin.h + size.h, origin.v + size.v);
        if (point.InRect(hit)) return t;
        OSIPoint advance;
        origin = origin + t->ButtonAdvance(advance);
    }
    return nullptr;
}

void ToolPalette::GetToolTip(OSIEvent& event, OSIString& text) {
    text.Clear();
    if (Tool* button = FindButtonAt(event.where)) button->GetName(text);
}

void ToolPalette::Draw(OSIEvent&) {
    if (!workSpace) return;
    EraseContent(); // beside buttons narrower than the widest
    OSIPoint origin;
    for (Tool* t = workSpace->toolList; t; t = t->nextInList) {
        int32_t flags = kIconOptionsMark | kIconAlternativesMark;
        if (t == workSpace->currentTool) flags |= kIconPressed;
        OSIRect source;
        if (const OSIImage* image = t->DrawIcon(flags, source)) {
            OSIRect dest;
            // Right and bottom serve as width and height, which relies on a source rectangle
            // starting at (0, 0).
            dest.Set(origin.h, origin.v, origin.h + source.right, origin.v + source.bottom);
            DrawImage(image, source, dest);
        }
        OSIPoint advance;
        origin = origin + t->ButtonAdvance(advance);
    }
}

void ToolPalette::RedrawNow() {
    if (drawerMenu) drawerMenu->DrawNow();
    DrawNow();
}
