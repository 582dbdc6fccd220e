// What the document commands ask of the application frame and the file dialogs: choosing a
// file, showing that a document is open or closed, reporting errors and the default-scene
// preference. The frame registers one at start-up; without one the dialogs answer "cancelled"
// and the rest does nothing but beep on errors.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"

class Object;

class DocumentShell {
public:
    virtual ~DocumentShell() = default;
    // The save dialog over the document save types (non-zero status when cancelled).
    [[nodiscard]] virtual OSIErr AskSaveDocument(OSIFileSpec* chosen) = 0;
    // The open dialog over the document open types.
    [[nodiscard]] virtual OSIErr AskOpenDocument(OSIFileSpec* chosen) = 0;
    // A document was created or read: the document's bar labels, the workspace the
    // preferences choose made current and its bar item selected.
    virtual void DocumentOpened() = 0;
    // A document is about to be read.
    virtual void DocumentReading() {}
    // The document was closed: the empty workspace, the no-document bar, no selected item.
    virtual void DocumentClosed() = 0;
    virtual void ReportError(OSIErr status) = 0;
    // A save of the document to `file` failed with the status (by default reported as any
    // other error).
    virtual void ReportSaveError(OSIErr status, const OSIFileSpec& file) {
        (void)file;
        ReportError(status);
    }
    // A command's undo step could not be kept, so the command changed nothing: memory (257),
    // a record larger than a document holds (258), or a journal that cannot be written.
    virtual void ReportUndoError(OSIErr status) { ReportError(status); }
    // A save succeeded: the document was written to its file, or its file already held it.
    virtual void DocumentSaved() {}
    // The preference bits of a new document's default scene (1 radial light, 2 parallel light,
    // 4 default mesh).
    virtual uint32_t NewSceneObjects() = 0;
};

void SetDocumentShell(DocumentShell* shell);
DocumentShell* GetDocumentShell();

// Reports through the shell, or beeps when there is none; 0 does nothing.
void DocumentReportError(OSIErr status);
// The same for a failed save of the document to `file`.
void DocumentReportSaveError(OSIErr status, const OSIFileSpec& file);
// The same for an undo step that could not be kept.
void DocumentReportUndoError(OSIErr status);

// The maker of a stock mesh scaled per axis (the geometry layer registers its
// Mesh::CreateFromDataResource); the new mesh is on the root list. Without one, a default scene
// has no mesh.
using StockMeshMaker = Object* (*)(int32_t stockMesh, const OSIVector3& size);
void SetStockMeshMaker(StockMeshMaker maker);
