// The 3DS importer: one import node per named object block with its points, triangles and
// texture coordinates, arranged in a tree from the parent numbers of the keyframer's object
// nodes. The file is walked three times, each with its own table of known chunks (count the
// nodes, read their parents, make the objects); unknown chunks are skipped by their length.
// Every chunk must hold its own header and end within the chunk around it, chunks nest at most
// kMaxDepth deep, and every field is read within its chunk: anything else ends the import
// with 1.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace tds {

// The most chunks one inside another; real files use five.
constexpr int32_t kMaxDepth = 16;

// The importer frame over ImportFile; 0 or 1.
int32_t OnImport3D(int32_t size, PIImport3DParams* block);
int32_t ImportFile(PIFileRef* file, PIImport3DParams* block);

} // namespace tds
