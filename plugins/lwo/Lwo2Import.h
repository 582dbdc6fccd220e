// The LWO2 importer: one import node per FACE polygon chunk with a copy of the current layer's
// points, their texture and colour maps, and the polygons, placed under the node of the
// layer's parent number. Everything else of the file is skipped.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace lwo2 {

// The importer frame over ImportFile; 0 or 1.
int32_t OnImport3D(int32_t size, PIImport3DParams* block);
int32_t ImportFile(PIFileRef* file, PIImport3DParams* block);

} // namespace lwo2
