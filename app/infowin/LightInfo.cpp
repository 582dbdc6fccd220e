// The properties windows of the parallel, radial and spot lights.
#include "app/infowin/InfoWindows.h"
#include "platform/events/OSIEvent.h"
#include "scene/document/Undo.h"

namespace {
// Fills the controls of a light window from the object during construction and writes them back in
// StorePages. In between, ControlChanged decides which items schedule a preview. The shared
// constructor does not show the window; the spot window loads its cone angles first and then shows
// itself.
constexpr ObjectInfo::UndoSpec kLightRecords[] = {
    {kUndoChange, 0x2000}, {kUndoChange, 0x8000}, {kUndoChangeKey, 0x8}, {kUndoChangeKey, 0x4}};
} // namespace

LightInfo::LightInfo(Object* light, uint16_t windowId) : ObjectInfo(light, windowId) {
    LoadName();
    LoadLightParameters();
    LoadLightColor();
    LoadLightFlagControls();
}

LightSpotInfo::LightSpotInfo(Object* light) : LightInfo(light, kTemplate) {
    LoadSpotControls();
    Show(true);
}

void LightInfo::ControlChanged(OSIEvent& event) {
    const int32_t id = event.message;
    // Shadow items 300 and 301 are left out because the preview does not write them and LiveState
    // does not keep them; they wait for OK.
    const bool previewed = (id >= 100 && id <= 102) || (id >= 110 && id <= 112) || id == 200 ||
                           id == 201 || ((id == 400 || id == 401) && Has(400));
    HandleControl(event, previewed);
}

void LightInfo::StorePages() {
    StoreName();
    StoreLightParameters();
    StoreLightColor();
    StoreLightFlagControls();
    StoreSpotControls(); // only where the template has the spot items
}

std::span<const ObjectInfo::UndoSpec> LightInfo::UndoRecords() const {
    return kLightRecords;
}
