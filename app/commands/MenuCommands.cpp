// The menu-command and pending-command dispatchers: which document, workspace or window
// operation each number runs, by application mode, and which statuses are reported.
#include "app/commands/AppCommands.h"
#include "app/commands/AppDocumentShell.h"
#include "app/commands/AppFileServices.h"
#include "app/commands/AboutWindow.h"
#include "app/commands/CommandTargets.h"
#include "app/desk/AppDeskWindow.h"
#include "app/desk/ErrorReport.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/document/Document.h"
#include "scene/document/Undo.h"

namespace {
// The web sites of the second menu.
constexpr const char* kProductSite = "https://www.quelvaris.example/pro";
constexpr const char* kMakerSite = "https://www.quelvaris.example";

int32_t BarMode() {
    return gAppDesk ? gAppDesk->BarMode() : 0;
}

// Without the services nothing can be imported, exported or shown.
AppFileServices* Services() {
    AppFileServices* s = GetAppFileServices();
    if (!s) OSIBeep();
    return s;
}

void Import() {
    if (AppFileServices* s = Services()) (void)s->ImportFileWithDialog();
}
void Export(OSIEvent& event) {
    if (AppFileServices* s = Services()) (void)s->Export3DCommand(event);
}
void OpenImageOrMovie() {
    if (AppFileServices* s = Services()) (void)s->OpenImageOrMovieCommand();
}

void UndoAndRedraw(bool redo) {
    // The redraw follows even when there was nothing to undo, or a step could not be played
    // back whole; that is said, as memory when memory ran out.
    const OSIErr err = redo ? Redo() : Undo();
    if (err == kOSIErrMemory)
        ReportError(err);
    else if (err)
        ReportErrorEntry(1); // "The operation could not be completed."
    RedrawCurrentWorkSpace();
}

void Close() {
    if (AskToSaveChanges()) (void)CloseDocument();
}

void Save() {
    (void)SaveDocumentAndReport();
}
} // namespace

bool AskToSaveChanges() {
    if (AppFileServices* s = GetAppFileServices()) return s->AskSaveChanges();
    // Without the question a changed document is never given up.
    return !DocumentIsModified();
}

void DispatchMenuCommand(OSIEvent& event, int32_t command) {
    const int32_t mode = BarMode();
    if (mode == 2) return;
    const bool open = mode == 1;
    switch (command) {
    case kCmdQuit:
        (void)OSIPostQuit();
        return;
    case kCmdImport:
        if (open) Import();
        return;
    case kCmdOpenImageOrMovie:
        OpenImageOrMovie();
        return;
    case kCmdPreferences:
        OpenPreferencesWindow();
        return;
    case kCmdExport:
        if (open) Export(event);
        return;
    case kCmdUndo:
        if (open) UndoAndRedraw(false);
        return;
    case kCmdRedo:
        if (open) UndoAndRedraw(true);
        return;
    case kCmdClose:
        if (open) Close();
        return;
    case kCmdNew:
        if (!open) (void)NewDocument();
        return;
    case kCmdOpen:
        if (!open) (void)OpenDocumentDialogAndReport();
        return;
    case kCmdSave:
        if (open) Save();
        return;
    case kCmdSelectAll:
        if (open) SelectAllInCurrentWorkSpace();
        return;
    case kCmdPreviousObject:
        if (open) PreviousObjectInCurrentWorkSpace();
        return;
    case kCmdNextObject:
        if (open) NextObjectInCurrentWorkSpace();
        return;
    default:
        break;
    }
    if (open && command >= kCmdFirstTab && command <= kCmdLastTab)
        SelectWorkSpaceTab(command - kCmdFirstTab);
}

void DispatchPendingCommand(OSIEvent& event) {
    if (!gAppDesk) return;
    switch (gAppDesk->pendingCommand) {
    case 0:
    case 1000:
        (void)AboutWindow::Create();
        break;
    case 1:
        Save();
        break;
    case 2:
        (void)SaveDocumentAs();
        break;
    case 3:
        Close();
        break;
    case 4:
        Import();
        break;
    case 5:
        Export(event);
        break;
    case 6:
        UndoAndRedraw(false);
        break;
    case 7:
        UndoAndRedraw(true);
        break;
    case 8:
    case 1003:
        OpenPreferencesWindow();
        break;
    case 9:
    case 1004:
        OpenImageOrMovie();
        break;
    case 10:
    case 1005:
        (void)OSIPostQuit();
        break;
    case 1001:
        ReportError(NewDocument());
        break;
    case 1002:
        ReportError(OpenDocumentDialogAndReport());
        break;
    case 3000:
    case 3100:
        OSIOpenURL(OSIString(kProductSite));
        break;
    case 3001:
    case 3101:
        OSIOpenURL(OSIString(kMakerSite));
        break;
    default:
        break;
    }
}
