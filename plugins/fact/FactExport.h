// The FACT exporter: the objects of the host's linear export list as one FACT file, one group
// per object with its name, extent, identity transform, optional texture map, positions,
// texture coordinates, normals, vertex colours and triangles (z negated, second and third
// corners swapped).
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace fact {

// The exporter frame over ExportFile with file type "FACT"; 0 or 1.
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
// FORM "3DFL" for the list that starts at the block's first object; 0 or an error.
int32_t ExportFile(PIFileRef* file, PIExport3DParams* block);

} // namespace fact
