// SaveChangesDialog: the modal question asked before a changed document is closed, replaced or
// left at quit. It only records the pressed button (0 Save, 1 Cancel, 2 Don't Save) in the
// caller's variable and closes; the caller runs the pump until it is gone and acts on the
// answer. Built from window template 7700; it beeps as it opens.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"

class SaveChangesDialog : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 7700;
    enum : int32_t { kSave = 0, kCancel = 1, kDontSave = 2 };

    // Null when the dialog cannot be made.
    static SaveChangesDialog* Create(int32_t* answer);
    // The answer variable is not written until a button is pressed.
    explicit SaveChangesDialog(int32_t* answer);

    void ControlChanged(OSIEvent& event) override;

private:
    int32_t* answer_;
};
