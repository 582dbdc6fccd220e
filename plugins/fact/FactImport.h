// The FACT importer: one import node per group with its name, vertices (moved by the group's
// transform), colours, texture coordinates and polygons, in the hierarchy the groups' child
// counts describe. Every chunk is read within its declared size; counts, indices and sizes
// that the bytes cannot hold end the import with 1.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace fact {

// The importer frame over ImportFile; 0 or 1.
int32_t OnImport3D(int32_t size, PIImport3DParams* block);
int32_t ImportFile(PIFileRef* file, PIImport3DParams* block);

} // namespace fact
