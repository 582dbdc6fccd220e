// The 3DS exporter: the objects of the host's linear export list as one 3D Studio file, a mesh
// block per object (name, points, triangles, texture coordinates) and a keyframer node list
// that keeps the object tree through parent node numbers.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace tds {

// The exporter frame over ExportFile with file type "TEXT"; 0 or 1.
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
// The main chunk for the list that starts at the block's first object; 0 or an error.
int32_t ExportFile(PIFileRef* file, PIExport3DParams* block);

} // namespace tds
