// The application's side of the document commands: the open and save dialogs over the
// registered document types, the desk and workspace following a document that opens or closes,
// and error reports on the desk's message line.
#pragma once
#include <cstdint>

#include "scene/document/DocumentShell.h"

class AppDocumentShell : public DocumentShell {
public:
    [[nodiscard]] OSIErr AskSaveDocument(OSIFileSpec* chosen) override;
    [[nodiscard]] OSIErr AskOpenDocument(OSIFileSpec* chosen) override;
    void DocumentOpened() override;
    void DocumentClosed() override;
    void ReportError(OSIErr status) override;
    void ReportSaveError(OSIErr status, const OSIFileSpec& file) override;
    void ReportUndoError(OSIErr status) override;
    void DocumentSaved() override;
    void DocumentReading() override;
    uint32_t NewSceneObjects() override;

    // Counts the reports of every such shell, so a caller can tell whether an operation
    // reported its own failure.
    static int32_t Reports() { return reports_; }

    // While a start-up read lives, reading a document leaves the message line as it is: the
    // document opened at start-up is no command of the user's, so a notice the start-up gave
    // before it (a damaged brush set) stays until the user's first command.
    class StartUpRead {
    public:
        StartUpRead() { ++startUpReads_; }
        ~StartUpRead() { --startUpReads_; }
        StartUpRead(const StartUpRead&) = delete;
        StartUpRead& operator=(const StartUpRead&) = delete;
    };

private:
    static inline int32_t reports_ = 0;
    static inline int32_t startUpReads_ = 0;
};

// The program's one shell, registered with the document commands at start-up.
extern AppDocumentShell gAppDocumentShell;

// True when a document is open and has changes not yet saved.
bool DocumentIsModified();
// SaveDocument, with every failure reported once: the document stays open and changed.
[[nodiscard]] OSIErr SaveDocumentAndReport();
// The document open dialog, then the chosen file read as the document. A file that does not
// read is reported with its name and gives 0; the dialog's own status (1 when cancelled) is
// returned for the caller to report or drop.
[[nodiscard]] OSIErr OpenDocumentDialogAndReport();
