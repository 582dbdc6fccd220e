// The installed controls layer.
#include "platform/windows/OSIControlLayer.h"

namespace {

OSINoControlLayer gNoControls;
// Never null, so callers of OSIGetControlLayer can use the reference without testing for an
// installed layer.
OSIControlLayer* gLayer = &gNoControls;

} // namespace

OSIControlLayer& OSIGetControlLayer() {
    return *gLayer;
}

void OSISetControlLayer(OSIControlLayer* layer) {
    gLayer = layer ? layer : &gNoControls;
}
