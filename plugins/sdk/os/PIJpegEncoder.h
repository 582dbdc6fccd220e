// The plug-ins' door to the JPEG coder (libjpeg-turbo): a picture of 32-bit pixels in the byte
// order alpha, red, green, blue coded at a JPEG quality, the bytes handed to a sink as they
// come. The alpha byte is not coded.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pios {

// Takes count coded bytes; false stops the coding.
using JpegSink = bool (*)(void* context, const uint8_t* bytes, size_t count);

struct JpegPicture {
    const uint8_t* pixels = nullptr; // top row first, rows width x 4 bytes apart
    int32_t width = 0;
    int32_t height = 0;
};

// Codes the picture at quality 1..100, the chroma sampled 4:4:4 when fullChroma, else 4:2:0.
// False when the coder or the sink failed; what the sink took stays taken.
bool EncodeJpeg(const JpegPicture& picture, int32_t quality, bool fullChroma, JpegSink sink,
                void* context);

} // namespace pios
