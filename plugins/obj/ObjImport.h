// The Wavefront OBJ importer: one import node per group (the first group, or an unnamed node
// for faces before any group, is the root and every later group its child), each holding the
// vertices its faces use, in file order, with their texture coordinates, and its faces as
// polygons of any corner count, corner order reversed and z negated. Tabs count as blanks, a
// last line without a line break is read, and a face that names a vertex the file does not
// have is dropped.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace obj {

// The importer frame over ImportFile; 0 or 1.
int32_t OnImport3D(int32_t size, PIImport3DParams* block);
// Both passes over the open file and the nodes' vertex lists; 0 or nonzero.
int32_t ImportFile(PIFileRef* file, PIImport3DParams* block);

} // namespace obj
