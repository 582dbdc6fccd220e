// The VRML 2.0 exporter: the lights of the export list as light nodes, then one Group whose
// children are one Shape per object with vertices and triangles (an IndexedFaceSet with colours
// per vertex and, where the host saved a texture, texture coordinates and an ImageTexture).
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace vrml2 {

// The exporter frame over ExportFile; 0, or 1 on any failure.
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
// The whole file for the list that starts at the block's first object; 0 or the first failure.
int32_t ExportFile(PIFileRef* file, PIExport3DParams* block);

} // namespace vrml2
