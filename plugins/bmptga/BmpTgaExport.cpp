/*
 * Turns a host image of 32-bit pixels into an uncompressed BMP or TGA. The two entry points at the
 * end hand a small writer to PIRunImageExporter; the writer unpacks the image block and calls the
 * matching export function, which puts out a fixed header and then the rows. Both formats share
 * one bottom-up row loop and differ in header, channel order and padding. The first failing write
 * ends the export with its code.
 */
#include "plugins/bmptga/BmpTgaExport.h"

#include "plugins/sdk/PIImageExport.h"

namespace bmptga {
namespace {
constexpr uint32_t kBmpType = uint32_t(PIFourCC("BMP "));
constexpr uint32_t kTgaType = uint32_t(PIFourCC("TPIC"));
constexpr int32_t kBmpHeader = 54;
constexpr int32_t kPixelsPerMetre = 2834; // 72 dots per inch

// Host rows from the last up to the first, each followed by pad zero bytes.
int32_t SaveRowsBottomUp(PIFileRef* file, const uint32_t* pixels, int32_t stride, int32_t width,
                         int32_t height, PIPixelOrder order, int32_t pad) {
    // Three zeros are enough: BmpPadding gives 0 to 3, and the TGA passes 0.
    const uint8_t zeros[3] = {0, 0, 0};
    for (int32_t r = height - 1; r >= 0; --r) {
        if (int32_t err = PISavePixels(file, pixels + int64_t(r) * stride, width, order))
            return err;
        if (int32_t err = PISaveBytes(file, zeros, pad)) return err;
    }
    return 0;
}

int32_t WriteBmp(PIFileRef* file, const PIExport2DParams* image) {
    return ExportBmpFile(file, image->pixels, image->stride, image->width, image->height);
}

int32_t WriteTga(PIFileRef* file, const PIExport2DParams* image) {
    return ExportTgaFile(file, image->pixels, image->stride, image->width, image->height);
}
} // namespace

int32_t ExportBmpFile(PIFileRef* file, const uint32_t* pixels, int32_t stride, int32_t width,
                      int32_t height) {
    const int32_t pad = BmpPadding(width);
    // Width 5 takes 15 pixel bytes and 1 pad byte, so with height 2 the size is 2 * 16 + 54 = 86.
    // The 64-bit sum lets the next line refuse a size the header's field cannot hold before
    // anything is written.
    const int64_t size = (3 * int64_t(width) + pad) * height + kBmpHeader;
    if (size > INT32_MAX) return 1;
    // The positive height tells readers that the rows run bottom first.
    const int32_t head[] = {int32_t(size), 0, kBmpHeader, 40, width, height};
    if (int32_t err = PISaveBytes(file, "BM", 2)) return err;
    for (int32_t v : head)
        if (int32_t err = PISaveIntWin(file, v)) return err;
    if (int32_t err = PISaveShortWin(file, 1)) return err;  // planes
    if (int32_t err = PISaveShortWin(file, 24)) return err; // bits per pixel
    const int32_t tail[] = {0, 0, kPixelsPerMetre, kPixelsPerMetre, 0, 0};
    for (int32_t v : tail)
        if (int32_t err = PISaveIntWin(file, v)) return err;
    return SaveRowsBottomUp(file, pixels, stride, width, height, PIPixelOrder::kBGR, pad);
}

int32_t ExportTgaFile(PIFileRef* file, const uint32_t* pixels, int32_t stride, int32_t width,
                      int32_t height) {
    // Type 2 is uncompressed true colour. Sizes go low byte first, so a width of 640 becomes 128,
    // 2. The closing 8 declares eight alpha bits and a bottom-left origin, matching the row order.
    const uint8_t head[18] = {0,
                              0,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              uint8_t(width),
                              uint8_t(width >> 8),
                              uint8_t(height),
                              uint8_t(height >> 8),
                              32,
                              8};
    if (int32_t err = PISaveBytes(file, head, 18)) return err;
    return SaveRowsBottomUp(file, pixels, stride, width, height, PIPixelOrder::kBGRA, 0);
}

int32_t OnExportBmp(int32_t, PIExport2DParams* block) {
    return PIRunImageExporter(block, kBmpType, WriteBmp);
}

int32_t OnExportTga(int32_t, PIExport2DParams* block) {
    return PIRunImageExporter(block, kTgaType, WriteTga);
}

} // namespace bmptga
