// Counted strings of the plug-in protocol: conversions, numbers as text (fixed notation,
// independent of the process locale) and the file-name functions on paths split at '/'.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

// At most 255 characters are kept.
void CStringToPIString(const char* text, PIString* out);
// out holds 256 bytes: the characters and a terminating zero.
void PIStringToCString(const PIString* text, char* out);
// Fixed notation with precision digits after the point (6 when negative), rounded to
// nearest; at most 255 characters. The same in every locale.
void FloatToPIString(PIString* out, float value, int32_t precision);
void IntToPIString(PIString* out, int32_t value);
bool PIStringsEqual(const PIString* a, const PIString* b);

// The characters after the last '/'; a path without one is copied whole.
void PIGetFilename(const PIString* path, PIString* name);
// Cuts the file name (after the last '/') before its last '.'; no '.' there: unchanged.
void PIRemoveFileExtension(PIString* path);
// Appends the text; 1 and the string unchanged when the result would pass 255 characters.
[[nodiscard]] int32_t PIAddFileExtension(PIString* path, const char* extension);
