// The save-changes question before a changed document is closed or replaced, and the opening
// of a document file handed to the running program, with the choice between importing it,
// opening it as the document, or importing it into a new document.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/windows/OSIWindow.h"

// True to go on. A changed document is given up only on Don't Save or after a save that
// succeeded: Cancel, the close box and a failed save (reported) keep it open and changed.
bool DocumentAskSaveChanges();

// Choices of the open dialog.
enum : int32_t { kOpenCancel = 0, kOpenImport, kOpenAsDocument, kOpenNewAndImport };

// The dialog of the choice: template 7800 with a document open (import, open, new and
// import), 7801 without (open, new and import). Control 0 confirms the choice shown by control
// 100, control 1 and the close box cancel.
class OpenCMFDialog : public OSIWindow {
public:
    static constexpr uint16_t kWithDocument = 7800;
    static constexpr uint16_t kWithoutDocument = 7801;
    static constexpr int32_t kChoiceControl = 100;

    OpenCMFDialog(int32_t* choice, uint16_t templateId);
    void ControlChanged(OSIEvent& event) override;
    // Runs the dialog modally; the choice is 0 when no window could be made.
    static void Run(int32_t* choice);

private:
    int32_t* choice_;
};

// 0 when cancelled at any point or when everything succeeded, else the status of the step
// that failed on the file (reading it as the document, importing it); a new document that
// cannot be made is reported here and gives 0.
[[nodiscard]] OSIErr OpenDocumentWithChoice(const OSIFileSpec& file);
