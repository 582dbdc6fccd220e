// PICT pictures: PNG sources <-> the program's run-length picture resources.
//   bytes 0-1 size (low 16 bits), 2-9 and 10-17 the frame (top, left, bottom, right),
//   18-40 pixel-map description, from 41 the rows, each run-length coded.
// Pixels are 0xAARRGGBB: PNG alpha becomes the top byte, an opaque PNG gives 255.
#pragma once
#include <cstdint>
#include <vector>

#include "buildtools/rescomp/ResText.h"

namespace rescomp {

// A decoded picture: width x height words 0xAARRGGBB, rows top to bottom.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Pictures are at most 32767 on a side (the frame is 16-bit) and 16M pixels.
constexpr int32_t kMaxPictureSide = 32767;
constexpr int64_t kMaxPicturePixels = int64_t(1) << 24;

// Each throws ResError on damaged or refused input.
Picture ReadPng(const Bytes& png);
Bytes WritePng(const Picture& picture);  // RGB when every pixel is opaque, RGBA otherwise
Bytes EncodePict(const Picture& picture);
Picture DecodePict(const Bytes& pict);  // strict: runs within rows, no trailing bytes

Bytes CompilePict(const Bytes& png);
Bytes DecompilePict(const Bytes& pict);  // PNG bytes

}  // namespace rescomp
