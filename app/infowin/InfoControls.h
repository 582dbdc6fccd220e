// Reading and writing a window's controls by item id, as the properties windows and the
// preferences window do; a control the window's template lacks reads as 0 and takes nothing.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"

class OSIWindow;

float InfoFloat(const OSIWindow* window, int32_t id);
int32_t InfoInt(const OSIWindow* window, int32_t id);
void InfoSetFloat(OSIWindow* window, int32_t id, float value);
void InfoSetInt(OSIWindow* window, int32_t id, int32_t value);
// Colours are three floats 0..1.
void InfoColour(const OSIWindow* window, int32_t id, float rgb[3]);
void InfoSetColour(OSIWindow* window, int32_t id, const float rgb[3]);
// The title (text) of a control.
OSIString InfoText(const OSIWindow* window, int32_t id);
void InfoSetText(OSIWindow* window, int32_t id, const OSIString& text);
