/*
 * Switches between workspaces and runs the current one's windows through the linked records that
 * GetFirstWindowParams returns. SetCurrent leaves the old workspace's object, hides its windows
 * when the two use different lists, and then sets up the new workspace. Layout choices make and
 * delete records, and ShowWindows then opens what the list holds. Drawing and invalidating pass
 * over one skipped window and finish with the WindowsUpdated hook.
 */
#include "app/workspace/WorkSpace.h"

#include <memory>

#include "app/tools/Tool.h"
#include "app/workspace/WorkSpacePalettes.h"
#include "app/views/WorkSpaceWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIScreen.h"
#include "scene/document/Project.h"
#include "ui/popups/OSIPopUpMenu.h"

namespace {
WorkSpace* gCurrent = nullptr;

constexpr int16_t kLayoutMenu = 110;

// Keeps the document-modified flag across opening or closing windows.
class KeepDocumentModified {
public:
    KeepDocumentModified() : project_(Project::Instance()) {
        if (project_) modified_ = project_->documentModified;
    }
    ~KeepDocumentModified() {
        // The flag goes back only to the project it was read from. If that project was replaced
        // meanwhile, or there was none at the start, nothing is written.
        if (Project* p = Project::Instance(); p && p == project_) p->documentModified = modified_;
    }

private:
    Project* project_;
    int32_t modified_ = 0;
};

bool ListHolds(const Tool* list, const Tool* tool) {
    for (const Tool* t = list; t; t = t->nextInList)
        if (t == tool) return true;
    return false;
}
} // namespace

void WorkSpace::ChooseDisplayMode() {
    OSIBeep();
}

Object* WorkSpace::ChooseObject() {
    OSIBeep();
    return nullptr;
}

// A record whose window is already open keeps it, so adding one record and calling this opens just
// the new window.
void WorkSpace::ShowWindows() {
    KeepDocumentModified keep;
    for (WorkSpaceWindowParams* r = GetFirstWindowParams(); r; r = r->next)
        OpenWindow(r);
}

// The records stay in their list with their rectangles and views, so ShowWindows can bring the
// same windows back.
void WorkSpace::HideWindows() {
    KeepDocumentModified keep;
    for (WorkSpaceWindowParams* r = GetFirstWindowParams(); r; r = r->next)
        r->CloseWindow();
}

void WorkSpace::InvertBrushCircles(float radius) {
    for (WorkSpaceWindowParams* r = GetFirstWindowParams(); r; r = r->next)
        if (r->window) r->window->InvertBrushCircle(radius);
}

WorkSpaceWindowParams* WorkSpace::GetNextWindowParams(WorkSpaceWindowParams* record) {
    return record ? record->next : nullptr;
}

// Unlike HideWindows, this gives up the records themselves, and their places and views with them.
// The document-modified flag is not kept here.
void WorkSpace::CloseAllWindows() {
    // Each record's destructor closes its window and unlinks it from its list.
    while (WorkSpaceWindowParams* head = GetFirstWindowParams())
        delete head;
}

void WorkSpace::ChooseLayout() {
    std::unique_ptr<OSIStringList> list(OSIStringList::Create(kLayoutMenu));
    if (!list) return;
    OSIPoint at;
    at.Set(8, OSIGetScreenSize().v);
    const int32_t choice = OSIPopUpMenu::Run(at, list.get(), 0);
    list.reset();
    // A record that could not be made is skipped, and the remaining layouts still get theirs.
    auto newWithLayout = [this](int32_t layout) {
        if (WorkSpaceWindowParams* r = NewWindowParams()) r->SetLayout(layout);
    };
    switch (choice) {
    case 0: // add a window
        (void)NewWindowParams();
        ShowWindows();
        break;
    case 1: // one window
        // The old records go first, so the new one is alone in the list. It needs no SetLayout,
        // since its constructor has already put it in layout 0.
        CloseAllWindows();
        (void)NewWindowParams();
        ShowWindows();
        break;
    case 2: // two windows
        CloseAllWindows();
        newWithLayout(1);
        newWithLayout(2);
        ShowWindows();
        break;
    case 3: // four windows
        CloseAllWindows();
        // Layouts 3 to 6 are the quarters: top left, top right, bottom left, bottom right. Each
        // record is linked in at the head, so the list ends up in the order 6, 5, 4, 3.
        for (int32_t layout = 3; layout <= 6; ++layout)
            newWithLayout(layout);
        ShowWindows();
        break;
    case 4: // close all
        CloseAllWindows();
        break;
    default:
        break;
    }
}

void WorkSpace::ChooseAndSetObject() {
    if (Object* o = ChooseObject()) SetEditedObject(o);
}

// Null leaves the old workspace and sets up no other. The old object is left while gCurrent still
// names its workspace, and gCurrent names the new one before any of its own calls run.
void WorkSpace::SetCurrent(WorkSpace* workspace) {
    if (workspace == gCurrent) return;
    WorkSpace* old = gCurrent;
    WorkSpaceWindowParams* oldHead = nullptr;
    if (old) {
        oldHead = old->GetFirstWindowParams();
        old->Leave(old->GetEditedObject());
    }
    WorkSpaceWindowParams* newHead = workspace ? workspace->GetFirstWindowParams() : nullptr;
    // Equal heads mean a shared list, as between two modelling workspaces, or two empty ones. The
    // windows then stay open and are not built again.
    if (old && oldHead != newHead) old->HideWindows();
    gCurrent = workspace;
    if (!workspace) return;
    workspace->SetEditedObject(workspace->GetDefaultObject());
    // ModelWorkSpace ignores a set of the object it already has, so without this call an object
    // shared by both workspaces would stay left after the Leave above.
    workspace->Enter(workspace->GetEditedObject());
    workspace->Activate();
    // Windows open after the edited object is settled, because ModelWorkSpace hands that object to
    // each window it opens.
    if (oldHead != newHead) workspace->ShowWindows();
    InvalidateWindows(workspace, nullptr);
    OSIUpdateWindow(nullptr);
}

WorkSpace* WorkSpace::GetCurrent() {
    return gCurrent;
}

// Drops the pointer alone: no object is left and no window is hidden, as SetCurrent(nullptr) would
// do.
void WorkSpace::ForgetCurrent() {
    gCurrent = nullptr;
}

void WorkSpace::DrawWindows(WorkSpace* workspace, OSIWindow* skipped, int32_t flags) {
    if (!workspace) return;
    for (WorkSpaceWindowParams* r = workspace->GetFirstWindowParams(); r; r = r->next)
        if (r->window && r->window != skipped) r->window->DrawNow(flags);
    workspace->WindowsUpdated(skipped);
}

void WorkSpace::DrawFrontWindow(WorkSpace* workspace, OSIWindow* skipped, int32_t flags) {
    if (!workspace) return;
    // Goes from the front window backwards and draws the first one that belongs to a record of
    // this workspace. If the skipped window is in front, the next match behind it is drawn
    // instead. WindowsUpdated runs even when none matched.
    for (OSIWindow* w = OSIWindow::GetFront(true); w; w = w->GetNextBehind(true)) {
        WorkSpaceWindow* found = nullptr;
        for (WorkSpaceWindowParams* r = workspace->GetFirstWindowParams(); r && !found; r = r->next)
            if (r->window && r->window != skipped && r->window == w) found = r->window;
        if (found) {
            found->DrawNow(flags);
            break;
        }
    }
    workspace->WindowsUpdated(skipped);
}

void WorkSpace::InvalidateWindows(WorkSpace* workspace, OSIWindow* skipped) {
    if (!workspace) return;
    for (WorkSpaceWindowParams* r = workspace->GetFirstWindowParams(); r; r = r->next)
        if (r->window && r->window != skipped) r->window->Invalidate();
    workspace->WindowsUpdated(skipped);
}

void WorkSpace::AppendTools(std::initializer_list<OSIType> ids) {
    for (OSIType id : ids) {
        Tool* tool = Tool::FindTool(id);
        // Unknown ids are passed over, and a tool already listed is not added twice.
        if (!tool || ListHolds(toolList, tool)) continue;
        toolList = Tool::AppendToList(toolList, tool);
    }
    // Each call selects the head of the list again, or null while the list is empty, whatever tool
    // was current before.
    currentTool = toolList;
}

void WorkSpace::ShowToolsAndPalettes(uint32_t paletteMask) {
    if (WorkSpaceToolPalette* tools = GetWorkSpaceToolPalette()) tools->SetWorkSpace(this);
    if (WorkSpacePalettes* palettes = GetWorkSpacePalettes()) palettes->ShowPalettes(paletteMask);
}
