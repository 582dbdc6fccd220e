// The TIFF exporter: one uncompressed big-endian strip of four 8-bit samples per pixel (red,
// green, blue and the host's straight alpha, tagged as unassociated), behind a fixed header of
// thirteen directory entries, so the writer never seeks.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace tiffexport {

// Where the pixels begin: header, directory, resolutions and bits per sample before them.
constexpr int32_t kPixelOffset = 194;

// Header, directory and the value arrays, then the rows; 0 or the failing write's code.
[[nodiscard]] int32_t ExportFile(PIFileRef* file, const uint32_t* pixels, int32_t stride,
                                 int32_t width, int32_t height);
// The exporter frame with file type "TIFF"; 0 or 1.
int32_t OnExport2D(int32_t size, PIExport2DParams* block);

} // namespace tiffexport
