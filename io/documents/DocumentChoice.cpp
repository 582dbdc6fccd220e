#include "io/documents/DocumentChoice.h"

#include "app/commands/AppDocumentShell.h"
#include "app/commands/SaveChangesDialog.h"
#include "app/desk/ErrorReport.h"
#include "io/import/Import3D.h"
#include "io/services/ProgramFileServices.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "ui/controls/OSIControl.h"

namespace {
// Runs a modal window until it is gone.
void RunModal(OSIWindow* window) {
    gOSIEvent.RunModal(window);
    if (OSIWindow::IsInList(window)) delete window;
}
} // namespace

bool DocumentAskSaveChanges() {
    if (!DocumentIsModified()) return true;
    // A dialog closed without a button (its close box) answers what was set here: Cancel.
    int32_t answer = SaveChangesDialog::kCancel;
    SaveChangesDialog* dialog = SaveChangesDialog::Create(&answer);
    if (!dialog) {
        // Without the question the changes are kept, not given up.
        ReportError(kOSIErrMemory);
        return false;
    }
    RunModal(dialog);
    switch (answer) {
    case SaveChangesDialog::kSave:
        return SaveDocumentAndReport() == kOSINoErr;
    case SaveChangesDialog::kDontSave:
        return true;
    default:
        return false;
    }
}

OpenCMFDialog::OpenCMFDialog(int32_t* choice, uint16_t templateId)
    : OSIWindow(templateId, kCloseBox), choice_(choice) {
    Show(true);
    Select();
}

void OpenCMFDialog::ControlChanged(OSIEvent& event) {
    if (event.message == 0) {
        int32_t value = 0;
        if (OSIControl* c = GetControl(kChoiceControl))
            c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        if (!Project::Instance()) ++value; // the dialog without a document offers no import
        *choice_ = value + 1;
        OSIPostCloseWindow(this);
    } else if (event.message == 1) {
        OSIPostCloseWindow(this);
    }
}

void OpenCMFDialog::Run(int32_t* choice) {
    *choice = kOpenCancel;
    const uint16_t id = Project::Instance() ? kWithDocument : kWithoutDocument;
    if (OpenCMFDialog* w = OSICreate<OpenCMFDialog>(choice, id)) RunModal(w);
}

OSIErr OpenDocumentWithChoice(const OSIFileSpec& file) {
    int32_t choice = kOpenCancel;
    OpenCMFDialog::Run(&choice);
    switch (choice) {
    case kOpenImport:
        return ImportWithPlugIns(file);
    case kOpenAsDocument:
        if (!DocumentAskSaveChanges()) return kOSINoErr;
        (void)CloseDocument(); // closing cannot fail
        return ReadDocument(file);
    case kOpenNewAndImport:
        if (!DocumentAskSaveChanges()) return kOSINoErr;
        (void)CloseDocument();
        // The new document's failure is none of the file's: a cancelled dialog (1) is silent,
        // anything else is reported as it is.
        if (OSIErr err = NewDocument()) {
            if (err != kOSIErrOpen) ReportError(err);
            return kOSINoErr;
        }
        return ImportWithPlugIns(file);
    default:
        return kOSINoErr;
    }
}
