// The picture reader: PNG, JPEG, TIFF, GIF (its first frame), BMP, TGA, QuickDraw pictures
// (version 2) and our PICT resources,
// told apart by their first bytes (TGA, which has none, by a plausible header), read into a
// new OSIImage of 0xAARRGGBB pixels (alpha 255 where the file has none). Every size is checked,
// in 64 bits, before anything is allocated: at most OSIImage::kMaxSide on a side and the
// caller's pixel cap (OSIImage::kMaxPixels, 2^28, by default); files above kMaxPictureFileBytes
// are not read. Statuses: 0; 1 not a picture, damaged or truncated; 257 too large or out of
// memory; 259 the file cannot be read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/image/OSIImage.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

enum class OSIPictureFormat : int16_t {
    kUnknown,
    kPng,
    kJpeg,
    kTiff,
    kGif,
    kBmp,
    kTga,
    kPict,         // the program's own picture resources
    kQuickDrawPict // version 2 QuickDraw pictures (".PIC", ".PCT")
};

constexpr int64_t kMaxPictureFileBytes = int64_t(1) << 30;

OSIPictureFormat OSIPictureFormatOf(const uint8_t* data, size_t size);

// The picture in the bytes; *image is null on any failure.
[[nodiscard]] OSIErr OSIReadPicture(const uint8_t* data, size_t size,
                                    std::unique_ptr<OSIImage>* image,
                                    int64_t maxPixels = OSIImage::kMaxPixels);
// The picture in the file at the path.
[[nodiscard]] OSIErr OSIReadPictureFile(const OSIString& path, std::unique_ptr<OSIImage>* image,
                                        int64_t maxPixels = OSIImage::kMaxPixels);
