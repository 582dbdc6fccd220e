// Control values read and set through the installed controls layer.
#pragma once
#include <cstdint>

class OSIWindow;

// A value of the window's control of the id, through the installed layer: numbers (0 when the
// window has no such control) and colours (three floats, black when it has none).
int32_t OSIControlIntValue(const OSIWindow* window, int32_t id);
float OSIControlFloatValue(const OSIWindow* window, int32_t id);
void OSIControlColourValue(const OSIWindow* window, int32_t id, float* rgb);
void OSISetControlIntValue(OSIWindow* window, int32_t id, int32_t value);
void OSISetControlFloatValue(OSIWindow* window, int32_t id, float value);
void OSISetControlColourValue(OSIWindow* window, int32_t id, float r, float g, float b);
