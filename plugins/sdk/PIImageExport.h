// What the image exporters share: the exporter frame over a writer of the host's image, the
// address of a host row, and host pixel words laid out in the byte orders of the formats.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"
#include "plugins/sdk/PIProtocol.h"

// A writer of the block's image into the open file; 0 or a nonzero failure.
using PIImageWriter = int32_t (*)(PIFileRef* file, const PIExport2DParams* image);

// The exporter frame (temporary file, cut, close, rename) over the writer; 0, else 1.
[[nodiscard]] int32_t PIRunImageExporter(const PIExport2DParams* block, uint32_t fileType,
                                         PIImageWriter write);

// Host row r of the image: r rows of stride pixels after the first pixel.
inline const uint32_t* PIImageRow(const PIExport2DParams* image, int32_t r) {
    return image->pixels + int64_t(r) * image->stride;
}

// Byte orders of one pixel 0xAARRGGBB in a file.
enum class PIPixelOrder {
    kRGBA, // red, green, blue, alpha
    kBGR,  // blue, green, red; alpha dropped
    kBGRA, // blue, green, red, alpha: the word least significant byte first
};
constexpr int32_t PIPixelBytes(PIPixelOrder order) {
    return order == PIPixelOrder::kBGR ? 3 : 4;
}
// Lays out count pixels in the order; returns the number of bytes put at out.
int32_t PIPackPixels(const uint32_t* pixels, int32_t count, PIPixelOrder order, uint8_t* out);
// Writes count pixels in the order; 0 or the failing write's code.
[[nodiscard]] int32_t PISavePixels(PIFileRef* file, const uint32_t* pixels, int32_t count,
                                   PIPixelOrder order);
