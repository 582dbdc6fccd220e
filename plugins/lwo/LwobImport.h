// The LWOB importer: one import node per surface with the polygons of that surface and only
// the points they use, named after the surface and coloured with its colour. The first
// surface's node is at the top, the others are its children. The file is read three times:
// to count, to load points, polygons and names, and to apply the surface colours.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace lwob {

// The importer frame over ImportFile; 0 or 1.
int32_t OnImport3D(int32_t size, PIImport3DParams* block);
int32_t ImportFile(PIFileRef* file, PIImport3DParams* block);

} // namespace lwob
