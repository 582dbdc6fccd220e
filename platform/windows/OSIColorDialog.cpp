// The colour dialog of OSIColor and OSIFloatColor: the session's custom colours, the event
// record kept across the modal loop, and the float colour's trip through bytes.
#include "platform/windows/OSIColorDialog.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSIFloatColor.h"

namespace {
OSIColorDialogUI* gDialog = nullptr;
// Kept, not saved, from one dialog to the next for the whole run.
uint32_t gCustom[16] = {};
} // namespace

void OSISetColorDialogUI(OSIColorDialogUI* dialog) {
    gDialog = dialog;
}

bool OSIColor::PickWithSystemDialog() {
    if (!gDialog) return false;
    // The modal loop fills the global record; whoever opened the dialog gets it back as it was.
    OSIEvent kept;
    kept = gOSIEvent;
    OSIColor chosen = *this;
    const bool confirmed = gDialog->Run(chosen, gCustom);
    gOSIEvent = kept;
    if (confirmed) Set(chosen.r, chosen.g, chosen.b);
    return confirmed;
}

bool OSIFloatColor::PickWithSystemDialog() {
    OSIColor bytes;
    bytes.Set(OSIFloatToByte(r), OSIFloatToByte(g), OSIFloatToByte(b));
    if (!bytes.PickWithSystemDialog()) return false;
    r = OSIByteToFloat(bytes.r);
    g = OSIByteToFloat(bytes.g);
    b = OSIByteToFloat(bytes.b);
    return true;
}
