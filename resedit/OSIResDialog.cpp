/*
 * Closes a dialog at most once, by a posted close, on request or when a key's object goes away.
 */
#include "resedit/OSIResDialog.h"

#include "platform/events/OSIPostEvent.h"

OSIResDialog::OSIResDialog(uint16_t templateId, uint32_t flags,
                           std::initializer_list<const void*> keys)
    : OSIWindow(templateId, flags), OSIResDependent(keys) {}

void OSIResDialog::CloseRequest(OSIEvent&) {
    Close();
}

void OSIResDialog::Close() {
    if (closing_) return;
    closing_ = true;
    OSIPostCloseWindow(this);
}

void OSIResDialog::LoseDependency() {
    DropKeys();
    // The dialog still exists until the posted close arrives.
    Forget();
    Close();
}
