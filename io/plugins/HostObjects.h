// The callback's answers about the objects of the current export: facts (OINF) and element
// arrays (GOBE, FOBE). Only handles of the current export's list are answered; any other
// handle gets status 1 and the block stays as it was.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

[[nodiscard]] int32_t HostObjectInfo(PIObjectInfoParams* p);
[[nodiscard]] int32_t HostGetObjectElement(PIObjectElementParams* p);
[[nodiscard]] int32_t HostFreeObjectElement(PIObjectElementParams* p);
