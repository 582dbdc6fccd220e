// The resource editor dialogs' access to their controls: number fields with their range and
// value as 32-bit integers, and texts carried as titles.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"

class OSIWindow;

// Minimum, maximum, then value.
void OSIResSetNumberField(OSIWindow* window, int32_t id, int32_t minimum, int32_t maximum,
                          int32_t value);
void OSIResSetFieldText(OSIWindow* window, int32_t id, const OSIString& text);
OSIString OSIResGetFieldText(OSIWindow* window, int32_t id);
// The value of a number field, check box or choice, as the control reports it.
int32_t OSIResGetFieldInt(OSIWindow* window, int32_t id);
void OSIResSetFieldInt(OSIWindow* window, int32_t id, int32_t value);
// A sum of two 16-bit edges and a size held to the 16-bit range.
int16_t OSIResClamp16(int64_t value);
// The rectangle moved by (dh, dv), every edge held to the 16-bit range.
OSIRect OSIResMoved(const OSIRect& r, int64_t dh, int64_t dv);
