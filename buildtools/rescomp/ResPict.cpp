#include "buildtools/rescomp/ResPict.h"

#include <png.h>

#include <bit>
#include <cstring>

namespace rescomp {

namespace {
constexpr size_t kFrameOffset = 10;
constexpr size_t kPixelOffset = 41;

void PutShort(Bytes* b, int32_t v) {
    b->push_back(uint8_t(v >> 8));
    b->push_back(uint8_t(v));
}
void PutLong(Bytes* b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b->push_back(uint8_t(v >> s));
}

// Takes 64-bit values so that an unsigned PNG size or a difference of two frame edges arrives
// unchanged and the product cannot overflow. 4096 x 4096 is exactly the pixel limit and passes.
void CheckSize(int64_t width, int64_t height) {
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide ||
        width * height > kMaxPicturePixels)
        throw ResError("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                       " refused");
}

// One row: repeats for runs of two or more equal pixels, literal groups for the rest.
void EncodeRow(Bytes* out, const uint32_t* row, int32_t width) {
    int32_t x = 0;
    while (x < width) {
        int32_t run = 1;
        while (x + run < width && run < 128 && row[x + run] == row[x]) ++run;
        // A count byte of 0 to 127 means 1 to 128 repeats of the one pixel that follows: a run of
        // 3 is stored as 2, then 4 bytes.
        if (run >= 2) {
            out->push_back(uint8_t(run - 1));
            PutLong(out, row[x]);
            x += run;
            continue;
        }
        int32_t n = 1;  // literal pixels up to the next pair of equal pixels
        while (x + n < width && n < 128 && !(x + n + 1 < width && row[x + n] == row[x + n + 1]))
            ++n;
        // Count bytes 128 to 255 mean 1 to 128 literal pixels, so the group A, B is 129 followed
        // by 8 bytes. For A B B the group is just A, and the next turn codes the pair as a run.
        out->push_back(uint8_t(127 + n));
        for (int32_t i = 0; i < n; ++i) PutLong(out, row[x + i]);
        x += n;
    }
}
}  // namespace

Picture ReadPng(const Bytes& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        throw ResError(std::string("not a readable PNG: ") + image.message);
    try {
        CheckSize(image.width, image.height);
    } catch (...) {
        // A started read owns libpng memory until png_image_finish_read or png_image_free, so a
        // refused size has to free it here.
        png_image_free(&image);
        throw;
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
    Picture p;
    p.width = int32_t(image.width);
    p.height = int32_t(image.height);
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr))
        throw ResError(std::string("damaged PNG: ") + image.message);
    static_assert(std::endian::native == std::endian::little);
    return p;
}

Bytes WritePng(const Picture& p) {
    CheckSize(p.width, p.height);
    bool opaque = true;
    for (uint32_t px : p.pixels) opaque = opaque && (px >> 24) == 0xFF;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(p.width);
    image.height = uint32_t(p.height);
    image.format = PNG_FORMAT_BGRA;
    // Opaque pictures are written without alpha; reading them back gives alpha 255 again.
    std::vector<uint8_t> rgb;
    const void* buffer = p.pixels.data();
    if (opaque) {
        image.format = PNG_FORMAT_RGB;
        rgb.reserve(p.pixels.size() * 3);
        for (uint32_t px : p.pixels) {
            rgb.push_back(uint8_t(px >> 16));
            rgb.push_back(uint8_t(px >> 8));
            rgb.push_back(uint8_t(px));
        }
        buffer = rgb.data();
    }
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size needed; the second call writes the data.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, nullptr))
        throw ResError(std::string("PNG writer: ") + image.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, nullptr))
        throw ResError(std::string("PNG writer: ") + image.message);
    out.resize(size);
    return out;
}

Bytes EncodePict(const Picture& p) {
    CheckSize(p.width, p.height);
    Bytes out;
    PutShort(&out, 0);  // size, patched below
    for (int i = 0; i < 2; ++i) {
        PutShort(&out, 0);
        PutShort(&out, 0);
        PutShort(&out, p.height);
        PutShort(&out, p.width);
    }
    // Pixel-map description: version 2, 32 bits per pixel, 4 components of 8 bits, row bytes.
    PutShort(&out, 2);
    PutShort(&out, 32);
    PutShort(&out, 4);
    PutShort(&out, 8);
    PutLong(&out, uint32_t(p.width) * 4);
    // The fields so far end at byte 30; zeros fill the header up to where the pixels start.
    out.resize(kPixelOffset, 0);
    for (int32_t y = 0; y < p.height; ++y) EncodeRow(&out, &p.pixels[size_t(y) * p.width], p.width);
    // Only the low 16 bits fit: 70000 bytes are stored as 4464. DecodePict does not read this
    // field.
    out[0] = uint8_t(out.size() >> 8);
    out[1] = uint8_t(out.size());
    return out;
}

Picture DecodePict(const Bytes& b) {
    if (b.size() < kPixelOffset) throw ResError("picture shorter than its header");
    auto s16 = [&b](size_t at) { return int32_t(int16_t(uint16_t(b[at] << 8 | b[at + 1]))); };
    const int32_t top = s16(kFrameOffset), left = s16(kFrameOffset + 2);
    const int32_t bottom = s16(kFrameOffset + 4), right = s16(kFrameOffset + 6);
    // The frame need not start at 0: left -10 and right 20 give a width of 30.
    CheckSize(int64_t(right) - left, int64_t(bottom) - top);
    Picture p;
    p.width = right - left;
    p.height = bottom - top;
    // Each row takes at least 5 bytes per 128 pixels: refuse before allocating.
    if (b.size() - kPixelOffset < size_t((p.width + 127) / 128) * 5 * size_t(p.height))
        throw ResError("picture data shorter than its frame");
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    size_t at = kPixelOffset;
    auto need = [&](size_t n) {
        if (b.size() - at < n) throw ResError("picture data ends inside a row");
    };
    auto pixel = [&]() {
        need(4);
        const uint32_t v = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 |
                           uint32_t(b[at + 2]) << 8 | b[at + 3];
        at += 4;
        return v;
    };
    for (int32_t y = 0; y < p.height; ++y) {
        uint32_t* row = &p.pixels[size_t(y) * p.width];
        int32_t x = 0;
        while (x < p.width) {
            need(1);
            const uint8_t c = b[at++];
            // 5 means 6 copies of one pixel, 130 means 3 separate pixels.
            const int32_t n = c < 0x80 ? c + 1 : c - 127;
            // Checked before the run is stored, since row points into the shared pixel array and
            // an overlong run would spill into the next row, or past the end on the last one.
            if (n > p.width - x)
                throw ResError("row " + std::to_string(y) + ": run passes the row end");
            if (c < 0x80) {
                const uint32_t v = pixel();
                for (int32_t i = 0; i < n; ++i) row[x++] = v;
            } else {
                for (int32_t i = 0; i < n; ++i) row[x++] = pixel();
            }
        }
    }
    if (at != b.size()) throw ResError("bytes after the last row");
    return p;
}

Bytes CompilePict(const Bytes& png) { return EncodePict(ReadPng(png)); }

Bytes DecompilePict(const Bytes& pict) { return WritePng(DecodePict(pict)); }

}  // namespace rescomp
