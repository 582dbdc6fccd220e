// The two DXF exporters of the export list: `faces` writes one 3DFACE entity per triangle on a
// layer named after its object, `polyface` one polyface POLYLINE holding every vertex and
// every triangle of the list on layer "0". Coordinates are turned so that the host's y axis is
// the drawing's z axis: X = x, Y = -z, Z = y.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace dxf {

// The largest vertex or face count of a polyface mesh: its counts and vertex numbers are
// 16-bit integers.
constexpr int32_t kMaxPolyfaceCount = 32767;

// An object name as a layer name: control characters and those DXF forbids in layer names
// (< > / \ " : ; ? * | = `) become '_'; an empty name becomes "0".
void LayerName(const PIString* name, PIString* layer);

namespace faces {
// The exporter frame over ExportFile; 0, or 1 on any failure.
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
int32_t ExportFile(PIFileRef* file, PIExport3DParams* block);
} // namespace faces

namespace polyface {
// The exporter frame over ExportFile; 0, or 1 on any failure, also when the list holds more
// than kMaxPolyfaceCount vertices or triangles (then no file is written).
int32_t OnExport3D(int32_t size, PIExport3DParams* block);
int32_t ExportFile(PIFileRef* file, PIExport3DParams* block);
} // namespace polyface

} // namespace dxf
