// The registered opener of the objects' properties windows, and the base class's entry to it.
#include "scene/object/InfoWindowOpener.h"

#include "platform/app/OSIMain.h"
#include "scene/object/Object.h"

namespace {
InfoWindowOpener* gOpener = nullptr;
} // namespace

void SetInfoWindowOpener(InfoWindowOpener* opener) {
    gOpener = opener;
}

InfoWindowOpener* GetInfoWindowOpener() {
    return gOpener;
}

void Object::OpenInfoWindow() {
    if (gOpener && gOpener->Open(this)) return;
    OSIBeep();
}
