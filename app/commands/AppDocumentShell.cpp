/*
 * Joins the document commands to the file dialogs, the workspace and the message line. The report
 * methods count a non-zero status before passing it to the global function of the same name, and
 * SaveDocumentAndReport compares that count around a save to learn whether the failure was already
 * shown.
 */
#include "app/commands/AppDocumentShell.h"

#include "app/desk/ErrorReport.h"
#include "app/prefs/Preferences.h"
#include "app/workspace/WorkSpaceDocument.h"
#include "platform/io/PlugInRecord.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"

AppDocumentShell gAppDocumentShell;

OSIErr AppDocumentShell::AskSaveDocument(OSIFileSpec* chosen) {
    OSIFile file;
    PlugInRecord* type = nullptr;
    // A non-zero status, a cancelled dialog included, returns before chosen is written.
    if (OSIErr err = file.SaveDialog(PlugInsOfKind(kPlugInDocumentSave), &type)) return err;
    return chosen->SetPath(file.GetPath());
}

OSIErr AppDocumentShell::AskOpenDocument(OSIFileSpec* chosen) {
    OSIFile file;
    PlugInRecord* accepted = nullptr;
    if (OSIErr err = file.OpenDialog(PlugInsOfKind(kPlugInDocumentOpen), &accepted, nullptr))
        return err;
    return chosen->SetPath(file.GetPath());
}

void AppDocumentShell::DocumentOpened() {
    WorkSpaceDocumentOpened();
}

void AppDocumentShell::DocumentClosed() {
    WorkSpaceDocumentClosed();
}

void AppDocumentShell::ReportError(OSIErr status) {
    if (status) ++reports_;
    ::ReportError(status);
}

void AppDocumentShell::ReportSaveError(OSIErr status, const OSIFileSpec& file) {
    if (status) ++reports_;
    ::ReportSaveError(status, file);
}

void AppDocumentShell::ReportUndoError(OSIErr status) {
    if (status) ++reports_;
    ::ReportUndoError(status);
}

void AppDocumentShell::DocumentSaved() {
    ClearMessageLine();
}

// Cleared before the read, so that what the read itself reports (a picture it cannot load)
// stays, and a failed read shows its own failure.
void AppDocumentShell::DocumentReading() {
    if (startUpReads_ == 0) ClearMessageLine();
}

uint32_t AppDocumentShell::NewSceneObjects() {
    return uint32_t(gPreferences.NEWP);
}

bool DocumentIsModified() {
    const Project* p = Project::Instance();
    return p && p->documentModified;
}

OSIErr SaveDocumentAndReport() {
    const int32_t before = AppDocumentShell::Reports();
    const OSIErr err = SaveDocument();
    // An unchanged count means nobody has reported this failure yet; had it gone from 4 to 5, a
    // second message would repeat the first.
    if (err && AppDocumentShell::Reports() == before) DocumentReportError(err);
    return err;
}

OSIErr OpenDocumentDialogAndReport() {
    OSIFileSpec chosen;
    const OSIErr err = OpenDocumentDialog(&chosen);
    // A failure without a valid file came from the dialog and goes back to the caller. With a file
    // chosen it was the read that failed, which is reported here and turned into 0 so the caller
    // does not report it again.
    if (!err || !chosen.IsValid()) return err;
    ReportOpenError(err, chosen, FileKind::kDocument);
    return kOSINoErr;
}
