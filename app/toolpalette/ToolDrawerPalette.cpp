/*
 * Shows a drawer's members in a window of their own and hands clicks on them to the tool palette,
 * which makes the switch. Window and drawer point at each other: the constructor enters the window
 * in the drawer and the destructor takes it out. Moving or closing the window updates the drawer's
 * position or open flag, which the document stores.
 */
#include "app/toolpalette/ToolDrawerPalette.h"

#include "app/toolpalette/ToolDrawer.h"
#include "app/toolpalette/ToolPalette.h"
#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Project.h"

namespace {
constexpr int32_t kBackspace = 8;
} // namespace

ToolDrawerPalette* ToolDrawerPalette::Create(OSIPoint point, ToolDrawer* drawer) {
    return OSICreate<ToolDrawerPalette>(point, drawer);
}

ToolDrawerPalette::ToolDrawerPalette(OSIPoint point, ToolDrawer* owner)
    : OSIWindow(0, kFlags), drawer(owner) {
    drawer->palette = this;
    OSIString title;
    SetTitle(drawer->CopyName(title)); // the drawer's own name, not its member's
    MoveTo(point);
    FitToMembers();
    Show(true);
}

ToolDrawerPalette::~ToolDrawerPalette() {
    // Cleared only while it still names this window, so a link to another one is left alone.
    if (drawer && drawer->palette == this) drawer->palette = nullptr;
}

void ToolDrawerPalette::FitToMembers() {
    SetSize(drawer->MemberRowSize());
    InvalRect(nullptr);
}

void ToolDrawerPalette::MouseEvent(OSIEvent& event) {
    ToolPalette* tools = ToolPalette::Get();
    if (!tools) return;
    switch (event.what) {
    case kOSIMouseDown:
        tools->RememberActiveTool();
        // Decided at the press and acted on at the release, so the options opened are those of the
        // member current when the drag ends.
        optionsRequest = event.IsRightButton() || event.IsAltDown();
        [[fallthrough]];
    case kOSIMouseDragged:
        if (Tool* member = drawer->MemberAt(event.where)) tools->SetCurrentTool(member);
        break;
    case kOSIMouseUp:
        tools->NotifyToolSwitch();
        if (optionsRequest && drawer->currentMember) (void)drawer->currentMember->OpenOptions();
        break;
    default:
        break;
    }
}

void ToolDrawerPalette::KeyDown(OSIEvent& event) {
    if (event.message != kBackspace) return;
    if (WorkSpace* current = WorkSpace::GetCurrent()) current->DeleteKey();
}

void ToolDrawerPalette::CloseRequest(OSIEvent&) {
    if (drawer->paletteOpen) {
        // Cleared here and not in the destructor, because HidePalette also deletes the window but
        // must leave the flag set.
        drawer->paletteOpen = 0;
        SetDocumentModified();
    }
    OSIPostCloseWindow(this);
}

void ToolDrawerPalette::Moved(OSIEvent*) {
    const OSIPoint at = GetContentOrigin();
    // OpenPalette stores the position before it moves the window, so a move it causes to that
    // point is not taken for an edit.
    if (at == drawer->palettePosition) return;
    drawer->palettePosition = at;
    SetDocumentModified(); // only with a document open
}

void ToolDrawerPalette::GetToolTip(OSIEvent& event, OSIString& text) {
    text.Clear();
    if (Tool* member = drawer->MemberAt(event.where)) member->GetName(text);
}

void ToolDrawerPalette::Draw(OSIEvent&) {
    drawer->DrawMemberRow(*this, kIconOptionsMark, drawer->currentMember);
}
