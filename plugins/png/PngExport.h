// The PNG exporter: 8-bit RGBA, not interlaced, its image data one zlib stream of stored
// deflate blocks (one per scan line; a line longer than a block's 16-bit length is split over
// several), so the file is about as large as the raw pixels.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

namespace png {

// The length of the one IDAT chunk of a width x height image: the zlib header, each line's
// filter byte and samples in as many stored blocks as it needs, the Adler-32. -1 when it
// would not fit a PNG length.
int64_t IDATLength(int32_t width, int32_t height);
// Writes one chunk: length, type, the data, the CRC-32 of type and data. 0 or the failing
// write's code.
[[nodiscard]] int32_t SaveChunk(PIFileRef* file, uint32_t type, const void* data, int32_t length);
// The whole file; its two buffers from the host. 0 or nonzero.
[[nodiscard]] int32_t ExportFile(PIHostCallback cb, PIFileRef* file, const uint32_t* pixels,
                                 int32_t stride, int32_t width, int32_t height);
// The exporter frame with file type "PNGf"; 0 or 1.
int32_t OnExport2D(int32_t size, PIExport2DParams* block);

} // namespace png
