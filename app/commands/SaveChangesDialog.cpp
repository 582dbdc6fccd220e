/*
 * Carries the caller's answer pointer from Create to the button handler, which writes through it
 * and posts the close.
 */
#include "app/commands/SaveChangesDialog.h"

#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"

SaveChangesDialog* SaveChangesDialog::Create(int32_t* answer) {
    return OSICreate<SaveChangesDialog>(answer);
}

SaveChangesDialog::SaveChangesDialog(int32_t* answer)
    : OSIWindow(kTemplate, kCloseBox), answer_(answer) {
    OSIBeep();
    Show(true);
    Select();
}

void SaveChangesDialog::ControlChanged(OSIEvent& event) {
    // Messages from other controls neither write an answer nor close the dialog.
    if (event.message != kSave && event.message != kCancel && event.message != kDontSave) return;
    *answer_ = event.message;
    OSIPostCloseWindow(this);
}
