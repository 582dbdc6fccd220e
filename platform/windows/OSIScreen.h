// Screen helpers: the screen's size, centring on it, and an inverted outline over the desk
// that the mouse can drag.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"

// v = screen height, h = screen width.
OSIPoint OSIGetScreenSize();
void OSICenterRectOnScreen(OSIRect& rect);
// Brings what the windows have drawn so far to the screen now, without waiting for the pump.
void OSIShowScreen();

// A 2-pixel inverted band along the inside of rect (desk coordinates, which are the screen's),
// drawn over the desk; the same call again removes it.
void OSIInvertDeskOutline(const OSIRect& rect);

// Where a drag outline was dropped onto one of the zones.
constexpr int16_t kOSIDroppedOnZone = -32000;

// Drags an outline of rect's size centred on the mouse until the buttons are released.
// Returns the outline's top-left corner, or (kOSIDroppedOnZone, kOSIDroppedOnZone) as soon as
// the mouse enters one of the count zones.
OSIPoint OSIDragOutlineRect(const OSIRect& rect, int32_t count, const OSIRect* zones);
