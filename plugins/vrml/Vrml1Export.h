// The VRML 1.0 exporter: the lights of the export list as light nodes, then one Separator per
// object of the list (coordinates, texture coordinates where the host saved a texture, a
// material, a Texture2 and an IndexedFaceSet), all at the top level of the file.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace vrml1 {

// The exporter frame over ExportFile; 0, or 1 on any failure.
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
// The whole file for the list that starts at the block's first object; 0 or the first failure.
int32_t ExportFile(PIFileRef* file, PIExport3DParams* block);

} // namespace vrml1
