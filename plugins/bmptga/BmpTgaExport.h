// The two little-endian Windows image exporters: a 24-bit BMP (alpha dropped, rows padded to
// four bytes) and a 32-bit TGA (alpha kept), both rows bottom first.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace bmptga {

// Pad bytes after each BMP row of width pixels.
constexpr int32_t BmpPadding(int32_t width) {
    return (4 - (3 * width) % 4) % 4;
}

// The 54-byte header and the rows; 0 or the failing write's code.
[[nodiscard]] int32_t ExportBmpFile(PIFileRef* file, const uint32_t* pixels, int32_t stride,
                                    int32_t width, int32_t height);
// The 18-byte header and the rows; 0 or the failing write's code.
[[nodiscard]] int32_t ExportTgaFile(PIFileRef* file, const uint32_t* pixels, int32_t stride,
                                    int32_t width, int32_t height);
// The exporter frames with file types "BMP " and "TPIC"; 0 or 1.
int32_t OnExportBmp(int32_t size, PIExport2DParams* block);
int32_t OnExportTga(int32_t size, PIExport2DParams* block);

} // namespace bmptga
