// Picture decoders of the host layer, over bytes in memory: PNG (libpng), TIFF (libtiff) and
// GIF (giflib, HostGif.h). Each reads the picture's size first and asks its caller for the
// pixels, so that the caller can refuse a size before anything is allocated; a damaged file
// gives a status, never an exception or an exit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// Where a decoder writes: rows top-down of 0xAARRGGBB (alpha 255 opaque, colour not
// premultiplied), the stride counted in pixels.
struct HostImageTarget {
    uint32_t* pixels = nullptr;
    ptrdiff_t stride = 0;
    uint32_t* Row(int y) const { return pixels + ptrdiff_t(y) * stride; }
};

// Called once with the picture's size, each side at least 1, before any pixel memory is taken.
// Fills the target and returns true, or returns false to refuse the size.
using HostImageAllocator = std::function<bool(int width, int height, HostImageTarget* target)>;

enum class HostDecodeStatus {
    kOk,
    kDamaged, // not this format, or damaged or truncated
    kRefused, // the allocator refused the size, or the decoder's memory ran out
};

HostDecodeStatus HostDecodePng(const uint8_t* data, size_t size, const HostImageAllocator& alloc);
// TIFF: the first image of the file; 8-bit grey, grey and alpha, RGB and RGBA and colour maps
// of 1 to 8 bits, in strips, are read exactly, every other layout through libtiff's RGBA
// conversion.
HostDecodeStatus HostDecodeTiff(const uint8_t* data, size_t size, const HostImageAllocator& alloc);
