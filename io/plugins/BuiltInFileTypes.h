// The program's own file-format handlers, registered in their fixed order at start-up: the
// document, material, task, swatch, movie and GIF types its dialogs list, the CMF readers and
// writers, and the picture reader and writers. The order is the order of every query.
#pragma once
#include "platform/types/OSITypes.h"

// Registers the built-in records after whatever the registry holds; 0, or 257 when a record
// cannot be made (those made so far stay).
[[nodiscard]] OSIErr InitPlugInRegistry();
