// The GIF writer: every pixel mapped onto one fixed palette of 252 colours by Floyd-Steinberg
// error diffusion, the indices coded with GIF's variable-width LZW. One GIFWriter is one stream
// (a still or an animated GIF); streams share nothing, so a still can be written while a movie
// stands between two frames.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image/OSIImage.h"
#include "platform/types/OSITypes.h"

class OSIFile;
class OSIFileSpec;

class GIFWriter {
public:
    // Header, screen, palette and, when delay >= 0 (hundredths of a second), the loop block, at
    // the stream's position; the index buffer for the image's size. 0, or 1 on any failure.
    [[nodiscard]] OSIErr Begin(OSIFile& out, const OSIImage& image, int delay, int transparent);
    // One image: control block, descriptor, coded indices. A frame of more pixels than Begin's
    // image is refused with 1 before anything is written. Any failure releases the buffer.
    [[nodiscard]] OSIErr AddFrame(OSIFile& out, const OSIImage& frame);
    // Releases the buffer and writes the trailer. 0, or 1.
    [[nodiscard]] OSIErr End(OSIFile& out);

    // The palette: entry r x 42 + g x 6 + b of red 51 r, green trunc(255 g / 6), blue 51 b;
    // entries 252 to 255 black.
    static void BuildPalette(uint8_t rgb[768]);
    // Floyd-Steinberg onto the palette, rows top-down, left to right; with `transparent`, a
    // pixel whose alpha level rounds to 0 gets index 255.
    static void DitherFrame(const OSIImage& frame, bool transparent, uint8_t* indices);
    // The LZW code of the indices (initial code width 9), as data sub-blocks of up to 254 bytes,
    // appended to out; no block terminator.
    static void EncodeLZW(const uint8_t* indices, size_t count, std::vector<uint8_t>* out);

private:
    std::unique_ptr<uint8_t[]> buffer_;
    size_t bufferPixels_ = 0;
    int delay_ = -1;
    int transparent_ = 0;
};

// A complete still GIF written over the file through a temporary file, so a failure leaves the
// old file as it was: the status of the failed step (259 when no temporary file can be made,
// 1 for the writer's failures).
[[nodiscard]] OSIErr WriteGIFImage(const OSIFileSpec& file, const OSIImage& image, int transparent);
