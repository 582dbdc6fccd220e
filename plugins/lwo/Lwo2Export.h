// The LWO2 exporter: the objects of the host's export list as one FORM "LWO2", one layer per
// object with its points, colour and texture maps and triangles, the object tree kept in the
// layers' parent numbers, and one white surface for every triangle.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace lwo2 {

// Layer and parent numbers are U2, and a parent number of 0xFFFF reads as "none": a longer
// export list is refused.
constexpr int32_t kMaxObjects = 0xFFFF;

// The exporter frame over ExportFile with file type "TEXT"; 0 or 1.
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
// The FORM for the tree from the block's first object, then the objects' textures; 0 or an
// error.
int32_t ExportFile(PIFileRef* file, PIExport3DParams* block);

} // namespace lwo2
