/*
 * Closes a dependent window at most once, whether the close box or a vanishing record asks for it.
 */
#include "resedit/OSIResDependentWindow.h"

#include "platform/events/OSIPostEvent.h"

OSIResDependentWindow::OSIResDependentWindow(uint16_t templateId, uint32_t flags,
                                             std::initializer_list<const void*> keys)
    : OSIWindow(templateId, flags), OSIResDependent(keys) {}

void OSIResDependentWindow::CloseRequest(OSIEvent&) {
    Close();
}

void OSIResDependentWindow::Close() {
    if (closing_) return;
    closing_ = true;
    OSIPostCloseWindow(this);
}

void OSIResDependentWindow::LoseDependency() {
    DropKeys();
    // The window outlives this call until the posted close arrives, so its record pointers go now.
    Forget();
    Close();
}
