// The registered documents-and-plug-ins services, and what stands in without them.
#include "app/commands/AppFileServices.h"

namespace {
AppFileServices* gServices = nullptr;
} // namespace

void SetAppFileServices(AppFileServices* services) {
    gServices = services;
}

AppFileServices* GetAppFileServices() {
    return gServices;
}
