// The table of calls into the controls layer.
#include "platform/windows/OSIControlLayer.h"

OSIControlLayer& OSIGetControlLayer() {
    static OSIControlLayer layer;
    return layer;
}
