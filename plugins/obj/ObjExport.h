// The Wavefront OBJ exporter: the objects of the host's linear export list as one OBJ file,
// one group per object with its vertices, normals, texture coordinates and triangles (z
// negated, second and third corners swapped, corners named by negative indices), and the
// material library beside it: the material "none" and one material per saved texture.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace obj {

// The library's path: the export path with the file name's extension replaced by ".MTL".
// 1 when the result would not fit a counted string.
int32_t LibraryPath(const PIFile* file, PIFile* library);
// Both files through the two-file exporter frame with file type "TEXT"; 0 or 1.
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
// The heads of both files and every object of the list; 0 or the first failure.
int32_t ExportFile(PIHostCallback cb, PIFileRef* file, PIFileRef* library,
                   const PIFile* libraryPath, PIExport3DParams* block);

} // namespace obj
