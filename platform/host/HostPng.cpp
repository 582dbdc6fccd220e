// PNG files: output of 32-bit images (screenshots of the composited screen) and the decoder
// of the picture reader.
#include <png.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/host/Host.h"
#include "platform/host/HostImageDecode.h"
#include "platform/host/kernel/HostFileNames.h"

// Reads PNG through libpng's simplified interface and writes it through the classic one. The
// decoder learns the size first, asks the caller's allocator for memory and then decodes directly
// into it, keeping alpha. The writer drops the top byte and stores 8-bit RGB, one converted row at
// a time. The two share no state.
HostDecodeStatus HostDecodePng(const uint8_t* data, size_t size, const HostImageAllocator& alloc) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The simplified interface reports errors through its return value, never by a jump here.
    if (!png_image_begin_read_from_memory(&image, data, size)) return HostDecodeStatus::kDamaged;
    // Releases libpng's state on every return below, including a refusal by the allocator;
    // png_image_free is harmless when the state is already gone.
    struct Free {
        png_image* image;
        ~Free() { png_image_free(image); }
    } freeing{&image};
    // Both sides are passed on as int, so larger values are rejected before the conversion.
    if (image.width < 1 || image.height < 1 || image.width > 0x7FFFFFFF ||
        image.height > 0x7FFFFFFF)
        return HostDecodeStatus::kDamaged;
    HostImageTarget target;
    if (!alloc(int(image.width), int(image.height), &target)) return HostDecodeStatus::kRefused;
    // Little-endian words 0xAARRGGBB are the bytes B, G, R, A.
    static_assert(std::endian::native == std::endian::little);
    image.format = PNG_FORMAT_BGRA;
    // The target's stride counts pixels while libpng counts components, four to a pixel.
    const png_int_32 rowStride = png_int_32(target.stride * 4);
    if (!png_image_finish_read(&image, nullptr, target.pixels, rowStride, nullptr))
        return HostDecodeStatus::kDamaged;
    return HostDecodeStatus::kOk;
}

bool HostWritePng(const HostPixels& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(HostSystemName(path).c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Created before setjmp, so an error jump back passes over no constructor or destructor, and
    // the normal return frees it.
    std::vector<uint8_t> row(size_t(image.width) * 3);
    // A libpng error in any call below resumes here; the file is closed by its owner on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, uint32_t(image.width), uint32_t(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* src = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            // PNG wants the bytes in the order R, G, B: 0x00123456 is stored as 12 34 56.
            row[size_t(x) * 3] = uint8_t(src[x] >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(src[x] >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Data may still sit in the stream's buffer, so a full disk can show up only at this flush.
    return std::fflush(file.get()) == 0;
}
