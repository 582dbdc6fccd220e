// Control values through the installed controls layer.
#include "platform/windows/OSIControlLayerValues.h"

#include "platform/windows/OSIControlLayer.h"
#include "platform/windows/OSIWindow.h"

// Finds a window's control by id and passes it to the installed controls layer, with a selector
// for the value or the colour and a format that matches the type behind the pointer. The getters
// store zeros before the lookup, so an id the window does not know reads as 0 or black; the
// setters do nothing for such an id.
int32_t OSIControlIntValue(const OSIWindow* window, int32_t id) {
    int32_t v = 0;
    if (OSIControl* c = window->GetControl(id)) OSIGetControlLayer().GetValue(c, kOSIValue, kOSIFormatInt, &v);
    return v;
}

float OSIControlFloatValue(const OSIWindow* window, int32_t id) {
    float v = 0.0f;
    if (OSIControl* c = window->GetControl(id)) OSIGetControlLayer().GetValue(c, kOSIValue, kOSIFormatFloat, &v);
    return v;
}

void OSIControlColourValue(const OSIWindow* window, int32_t id, float* rgb) {
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (OSIControl* c = window->GetControl(id))
        OSIGetControlLayer().GetValue(c, kOSIValueColor, kOSIFormatFloat, rgb);
}

void OSISetControlIntValue(OSIWindow* window, int32_t id, int32_t value) {
    if (OSIControl* c = window->GetControl(id))
        OSIGetControlLayer().SetValue(c, kOSIValue, kOSIFormatInt, &value);
}

void OSISetControlFloatValue(OSIWindow* window, int32_t id, float value) {
    if (OSIControl* c = window->GetControl(id))
        OSIGetControlLayer().SetValue(c, kOSIValue, kOSIFormatFloat, &value);
}

void OSISetControlColourValue(OSIWindow* window, int32_t id, float r, float g, float b) {
    // The layer takes one pointer for the whole colour, so the three components are gathered into
    // an array.
    const float rgb[3] = {r, g, b};
    if (OSIControl* c = window->GetControl(id))
        OSIGetControlLayer().SetValue(c, kOSIValueColor, kOSIFormatFloat, rgb);
}
