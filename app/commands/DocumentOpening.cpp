// Opening files handed to the program (the command line, a second start) by the first handler
// kind that accepts the name: movies, images, documents, 3D scenes; and the start-up document.
#include "app/commands/AppCommands.h"
#include "app/commands/AppDocumentShell.h"
#include "app/commands/AppFileServices.h"
#include "app/desk/AppDeskWindow.h"
#include "app/desk/ErrorReport.h"
#include "app/prefs/Preferences.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/io/PlugInRecord.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"

namespace {
PlugInRecord* FirstAccepting(uint32_t kinds, const OSIString& name) {
    for (PlugInRecord* r = PlugInsOfKind(kinds); r; r = r->queryNext)
        if (r->MatchesFileName(name)) return r;
    return nullptr;
}

// The handler kinds a file handed to the program goes to, in the order they are asked.
enum class Route { kMovie, kImage, kDocument, k3D, kNone };

Route RouteOf(const OSIString& name) {
    if (FirstAccepting(kPlugInMovieKinds, name)) return Route::kMovie;
    if (FirstAccepting(kPlugInImageImport, name)) return Route::kImage;
    // Only the first document type, the built-in one, is asked.
    const PlugInRecord* document = PlugInsOfKind(kPlugInDocumentOpen);
    if (document && document->MatchesFileName(name)) return Route::kDocument;
    if (FirstAccepting(kPlugIn3DImport, name)) return Route::k3D;
    return Route::kNone;
}

// True when the file is the open document's own: handing it over again opens nothing more.
bool IsOpenDocument(const OSIFileSpec& file) {
    const Project* p = Project::Instance();
    return p && p->documentFile.PathStd() == file.PathStd();
}

// The document the start-up read (or failed to read) in place of the last session's; the
// open-document event that hands it over follows, and is passed over once.
OSIFileSpec gReadAtStartUp;

bool TakeReadAtStartUp(const OSIFileSpec& file) {
    if (!gReadAtStartUp.IsValid()) return false;
    const bool same = gReadAtStartUp.PathStd() == file.PathStd();
    gReadAtStartUp = OSIFileSpec();
    return same;
}

// A 3D scene goes into the open document, made first when there is none.
void Import3D(AppFileServices* services, const OSIFileSpec& file) {
    if (!Project::Instance()) (void)NewDocument(); // a cancelled dialog is not reported
    if (!Project::Instance()) {
        ReportError(kOSIErrMemory);
        return;
    }
    ReportFileError(FileAction::kImport, services->ImportWithPlugIns(file), file);
}
} // namespace

void OnOpenDocumentEvent(OSIEvent& event) {
    if (gAppDesk && gAppDesk->BarMode() == 2) {
        OSIBeep();
        return;
    }
    const OSIFileSpec file = event.path;
    OSIString name;
    file.GetName(&name);
    AppFileServices* services = GetAppFileServices();
    if (!services || name.IsEmpty()) {
        OSIBeep();
        return;
    }
    switch (RouteOf(name)) {
    case Route::kMovie:
        services->OpenMovieWindow(file);
        return;
    case Route::kImage:
        services->OpenImageWindow(file);
        return;
    case Route::kDocument:
        // The document the start-up read, or the open one handed over again: one file handed
        // over is one open.
        if (TakeReadAtStartUp(file) || IsOpenDocument(file)) return;
        ReportOpenError(services->OpenDocumentWithChoice(file), file, FileKind::kDocument);
        return;
    case Route::k3D:
        Import3D(services, file);
        return;
    case Route::kNone:
        break;
    }
    OSIBeep();
}

void OpenStartupDocument(const OSIFileSpec& handed) {
    // The document read in place of the last session's, or the last session's: no command of
    // the user's. The start-up action's dialogs that follow are.
    const auto read = [](const OSIFileSpec& file) {
        const AppDocumentShell::StartUpRead startUp;
        return ReadDocument(file);
    };
    OSIString name;
    if (handed.IsValid()) handed.GetName(&name);
    if (!name.IsEmpty() && RouteOf(name) == Route::kDocument) {
        // Opened as the document without the open-or-import question, in place of the last
        // session's document; a failure is said and the start-up action follows.
        gReadAtStartUp = handed;
        const OSIErr err = read(handed);
        if (err == kOSINoErr) return;
        ReportOpenError(err, handed, FileKind::kDocument);
    } else if (gPreferences.PROJ.IsValid()) {
        const OSIErr err = read(gPreferences.PROJ);
        if (err == kOSINoErr) return;
        ReportOpenError(err, gPreferences.PROJ, FileKind::kDocument);
    }
    switch (gPreferences.ONST) {
    case 1:
        ReportError(NewDocument());
        break;
    case 2:
        ReportError(OpenDocumentDialogAndReport());
        break;
    default:
        break;
    }
}
