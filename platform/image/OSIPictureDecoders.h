// What the picture reader's own decoders share: the one size check that every decoder passes
// before it allocates, bounded little-endian reads, and the decoders of the formats read
// without a library (BMP, TGA; PICT is OSIReadPict).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/types/OSITypes.h"

// A new image of that size: 1 when a side is below 1, 257 when a side passes OSIImage::kMaxSide,
// the pixel count passes maxPixels or memory runs out.
[[nodiscard]] OSIErr OSINewPictureImage(int64_t width, int64_t height, int64_t maxPixels,
                                        std::unique_ptr<OSIImage>* image);

// Little-endian values at an offset that the caller has checked with Has.
struct OSIPictureBytes {
    const uint8_t* data;
    size_t size;
    bool Has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
    uint16_t U16(size_t at) const { return uint16_t(data[at] | data[at + 1] << 8); }
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16; }
};

bool OSILooksLikeTga(const OSIPictureBytes& b);
[[nodiscard]] OSIErr OSIDecodeBmp(const OSIPictureBytes& b, int64_t maxPixels,
                                  std::unique_ptr<OSIImage>* image);
[[nodiscard]] OSIErr OSIDecodeTga(const OSIPictureBytes& b, int64_t maxPixels,
                                  std::unique_ptr<OSIImage>* image);
