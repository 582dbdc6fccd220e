// Helpers of the controls' value protocol: values carried as a 32-bit integer (format 1) or a
// float (any other format), the truncation every kind uses, and numbers read from text.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"

class OSIStringList;
class OSIWindow;

// Truncation toward zero, held to the integer range; NaN gives 0.
int32_t OSITruncate(float value);
// The value at in, as the format carries it.
float OSIReadFloat(int16_t format, const void* in);
int32_t OSIReadInt(int16_t format, const void* in);
// Writes the value at out as the format carries it (truncated for format 1).
void OSIWriteValue(int16_t format, float value, void* out);
// Above the maximum gives the maximum, else below the minimum the minimum.
float OSIClampMaxFirst(float value, float minimum, float maximum);
// The text as a number: text that does not begin with one reads 0, and so does "nan".
float OSIReadNumber(const OSIString& text);
// The item text at in (an OSIString) appended to the list; null empties the list.
void OSIAppendOrClear(OSIStringList& items, const void* in);
