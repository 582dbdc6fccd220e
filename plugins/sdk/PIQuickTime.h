// The JPEG exporters' writer: the host's image copied into an offscreen picture of rows W x 4
// bytes apart in the byte order alpha, red, green, blue, and coded there through the JPEG
// coder of the SDK's door, the file written through the exporter frame.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

constexpr int32_t kPISubtypeJPEG = PIFourCC("JPEG");

// The offscreen copy: each host row's first width words, byte-reversed, rows packed.
struct PIOffscreen {
    uint8_t* pixels = nullptr; // width x height x 4 bytes
    int32_t width = 0;
    int32_t height = 0;
};

// Reverses the byte order of each of count 4-byte words in place.
void PIMirror4n(void* data, int32_t count);
// Fills the offscreen from the block's pixels, stride and size (the caller owns its memory).
void PICopyToOffscreen(const PIExport2DParams* block, PIOffscreen* world);
// Exports the block's image with the graphics exporter of the subtype (JPEG only) at a
// quality of the 0..1024 scale: 0, else 1.
int32_t PIQuickTime(int32_t size, PIExport2DParams* block, int32_t subtype, int32_t quality);
