// The one error reporter: a status becomes a beep and a short text on the desk's message
// line, taken from the error string list (STRN 1000) loaded at start-up.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

// 0, or 257 when the list object cannot be made.
[[nodiscard]] OSIErr LoadErrorStrings();
[[nodiscard]] OSIErr FreeErrorStrings();
// Only the low 16 bits of the status count.
void ReportError(int32_t status);
