// The installed pop-up services.
#include "ui/controls/OSIPopUpServices.h"

namespace {
// Holds the pop-up services in use, with a do-nothing set standing in while none are installed.
OSIPopUpServices* gServices = nullptr;
} // namespace

OSIPopUpServices& OSIGetPopUpServices() {
    static OSINoPopUpServices none;
    return gServices ? *gServices : none;
}

void OSISetPopUpServices(OSIPopUpServices* services) {
    gServices = services;
}
