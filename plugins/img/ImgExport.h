// The IMG exporter: every image as 32-bit pixels (the host word least significant byte first)
// in run-length coded lines, behind a one-entry colour map.
#pragma once
#include <cstdint>
#include <vector>

#include "plugins/sdk/PIFileRef.h"

namespace img {

// One flag per pixel of the line being coded: 1 equals its left neighbour, 2 its right one, 4
// the last pixel when it equals neither neighbour. Sized to the line.
using RLTable = std::vector<uint8_t>;

[[nodiscard]] int32_t SaveHeader(PIFileRef* file);
[[nodiscard]] int32_t SaveFrame(PIFileRef* file, int32_t width, int32_t height);
// Codes one line of width pixels, compared as whole words (alpha included). 0 or the failing
// write's code.
[[nodiscard]] int32_t SaveCompressedLine(PIFileRef* file, const uint32_t* pixels, int32_t width,
                                         RLTable* table);
// Header, frame, the colour map (one black entry) and every line; 0 or nonzero.
[[nodiscard]] int32_t ExportFile(PIFileRef* file, const uint32_t* pixels, int32_t stride,
                                 int32_t width, int32_t height);
// The exporter frame with file type "ZUKO"; 0 or 1.
int32_t OnExport2D(int32_t size, PIExport2DParams* block);

} // namespace img
