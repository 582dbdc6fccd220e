// The display settings record.
#include "scene/display/DisplaySettings.h"

DisplaySettings& GetDisplaySettings() {
    static DisplaySettings settings;
    return settings;
}
