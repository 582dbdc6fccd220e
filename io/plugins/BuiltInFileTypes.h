// The program's own file-format handlers, registered in their fixed order at start-up: the
// document, material, task, swatch, movie and GIF types its dialogs list, the CMF readers and
// writers, and the picture reader and writers. The order is the order of every query.
#pragma once
#include "platform/types/OSITypes.h"

// Registers the built-in records after whatever the registry holds, then the plug-in libraries
// of the PlugIn folder, then asks every record its kind, name and file types. 0, or 257 when a
// built-in record cannot be made (those made so far stay; no library is loaded).
[[nodiscard]] OSIErr InitPlugInRegistry();
