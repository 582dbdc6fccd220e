// The IMG importer: a file of depth 1, 2, 4, 8, 16, 24 or 32 bits, raw rows or run-length
// coded lines, into a new host image of 0xAARRGGBB words, widened in place row by row. Headers
// the reader cannot hold (an empty or too large rectangle, another depth, a colour map of more
// than 256 entries, pixel data the rest of the file cannot hold) are refused before the host
// makes the image.
#pragma once
#include <cstdint>

#include "plugins/img/ImgFormat.h"
#include "plugins/sdk/PIFileRef.h"

namespace img {

// The colour table: 256 opaque colours, black beyond the file's map.
struct ColourTable {
    uint32_t entry[256];
};

[[nodiscard]] int32_t LoadHeader(PIFileRef* file, NVImageHeader* header);
[[nodiscard]] int32_t LoadFrame(PIFileRef* file, NVImageFrame* frame);
// Reads the file into an image made through the host; its handle goes to the block as soon as
// it exists. 0 or nonzero.
[[nodiscard]] int32_t ImportFile(PIHostCallback cb, PIFileRef* file, PIImport2DParams* block);
// The importer frame; 0 or 1.
int32_t OnImport2D(int32_t size, PIImport2DParams* block);

} // namespace img
