// The LWOB exporter: the objects of the host's export list merged into one point list and
// one triangle list, one surface per object named after it and coloured with the average of
// its vertex colours. Sizes are computed first and the file is written front to back.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace lwob {

// Corner indices are U2: at most 65536 points in all.
constexpr int64_t kMaxPoints = 0x10000;
// Surface numbers are read as signed 16-bit values, a negative one announcing detail
// polygons: at most 32767 objects.
constexpr int64_t kMaxObjects = 0x7FFF;

// The exporter frame over ExportFile with file type "TEXT"; 0 or 1.
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
// Checks the limits, writes the FORM, then the objects' textures; 0 or an error.
int32_t ExportFile(PIFileRef* file, PIExport3DParams* block);

} // namespace lwob
