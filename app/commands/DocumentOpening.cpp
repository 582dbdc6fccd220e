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

// True when the file is the open document's own: handing it over again opens nothing more.
bool IsOpenDocument(const OSIFileSpec& file) {
    const Project* p = Project::Instance();
    return p && p->documentFile.PathStd() == file.PathStd();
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
    if (FirstAccepting(kPlugInMovieKinds, name)) {
        services->OpenMovieWindow(file);
        return;
    }
    if (FirstAccepting(kPlugInImageImport, name)) {
        services->OpenImageWindow(file);
        return;
    }
    // Only the first document type, the built-in one, is asked.
    const PlugInRecord* document = PlugInsOfKind(kPlugInDocumentOpen);
    if (document && document->MatchesFileName(name)) {
        // The start-up document of the last session named again on the command line is open
        // already: one file handed over is one open.
        if (IsOpenDocument(file)) return;
        ReportOpenError(services->OpenDocumentWithChoice(file), file, FileKind::kDocument);
        return;
    }
    if (FirstAccepting(kPlugIn3DImport, name)) {
        Import3D(services, file);
        return;
    }
    OSIBeep();
}

void OpenStartupDocument() {
    if (gPreferences.PROJ.IsValid()) {
        const OSIErr err = ReadDocument(gPreferences.PROJ);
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
