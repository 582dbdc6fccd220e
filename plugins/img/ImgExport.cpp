/*
 * Writes an image as a fixed header, one frame record, a three-byte colour map and the rows as
 * run-length packets. OnExport2D gives WriteImage to the SDK's exporter frame; WriteImage calls
 * ExportFile, which writes the parts in file order and codes each row on its own, reusing one flag
 * table. The first failed write ends the export.
 */
#include "plugins/img/ImgExport.h"

#include <new>

#include "plugins/img/ImgFormat.h"
#include "plugins/sdk/PIImageExport.h"

namespace img {
namespace {
// Bit 1 means equal to the left pixel and bit 2 equal to the right one. A lone last pixel gets 4
// instead of 0 so that pending single pixels are written at the line's end. A A B C gives 2, 1, 0,
// 4.
enum Flag : uint8_t { kLone = 0, kEndOfRun = 1, kStartOfRun = 2, kInRun = 3, kLoneLast = 4 };

int32_t SavePacket(PIFileRef* file, int32_t control, const uint32_t* pixels, int32_t count) {
    if (int32_t err = PISaveCharMac(file, control)) return err;
    return PISavePixels(file, pixels, count, PIPixelOrder::kBGRA);
}

void Classify(const uint32_t* p, int32_t width, uint8_t* flags) {
    for (int32_t i = 0; i < width; ++i) {
        uint8_t f = 0;
        if (i > 0 && p[i] == p[i - 1]) f |= 1;
        if (i < width - 1 && p[i] == p[i + 1]) f |= 2;
        if (i == width - 1 && f == 0) f = kLoneLast;
        flags[i] = f;
    }
}

int32_t WriteImage(PIFileRef* file, const PIExport2DParams* image) {
    return ExportFile(file, image->pixels, image->stride, image->width, image->height);
}
} // namespace

int32_t SaveHeader(PIFileRef* file) {
    if (int32_t err = PISaveShortMac(file, 5)) return err;
    return PISaveIntMac(file, 1);
}

// The fields carry no tags or lengths, so changing the order or width of one shifts everything
// after it for a reader.
int32_t SaveFrame(PIFileRef* file, int32_t width, int32_t height) {
    if (int32_t err = PISaveFloatMac(file, 0.0f)) return err;
    const int32_t rect[] = {0, 0, height, width}; // top, left, bottom, right
    for (int32_t v : rect)
        if (int32_t err = PISaveShortMac(file, v)) return err;
    if (int32_t err = PISaveCharMac(file, 24)) return err; // colour depth
    if (int32_t err = PISaveCharMac(file, 0)) return err;
    for (int32_t v : rect)
        if (int32_t err = PISaveShortMac(file, v)) return err;
    if (int32_t err = PISaveCharMac(file, 1)) return err; // run-length coded
    if (int32_t err = PISaveCharMac(file, 8)) return err; // alpha depth
    if (int32_t err = PISaveIntMac(file, 0)) return err;
    if (int32_t err = PISaveShortMac(file, 1)) return err; // colour-map entries
    return PISaveShortMac(file, 0);
}

int32_t SaveCompressedLine(PIFileRef* file, const uint32_t* p, int32_t width, RLTable* table) {
    if (width <= 0) return 0;
    if (int32_t(table->size()) < width) {
        try {
            table->resize(size_t(width));
        } catch (const std::bad_alloc&) {
            return 1;
        }
    }
    uint8_t* flags = table->data();
    Classify(p, width, flags);
    // k counts the pending pixels and s marks where their packet starts. A run's control is its
    // length minus one: A A A sets k to 1, then 2, and the end writes 2 and a single A.
    int32_t k = 0, s = 0;
    for (int32_t i = 0; i < width; ++i) {
        switch (flags[i]) {
        case kLone:
            if (++k == kPacketUnits) {
                if (int32_t err = SavePacket(file, 255, p + s, k)) return err;
                s += k;
                k = 0;
            }
            break;
        case kStartOfRun:
            if (k > 0)
                if (int32_t err = SavePacket(file, k + kRunMax, p + s, k)) return err;
            k = 1;
            s = i;
            break;
        case kInRun:
            if (++k == kPacketUnits) {
                // s stays put: the rest of the run repeats the same pixel, so the next packet can
                // still take its value from there.
                if (int32_t err = SavePacket(file, kRunMax, p + s, 1)) return err;
                k = 0;
            }
            break;
        case kEndOfRun:
            if (int32_t err = SavePacket(file, k, p + s, 1)) return err;
            k = 0;
            s = i + 1;
            break;
        default: // the lone last pixel
            ++k;
            if (int32_t err = SavePacket(file, k + kRunMax, p + s, k)) return err;
            break;
        }
    }
    return 0;
}

int32_t ExportFile(PIFileRef* file, const uint32_t* pixels, int32_t stride, int32_t width,
                   int32_t height) {
    if (int32_t err = SaveHeader(file)) return err;
    if (int32_t err = SaveFrame(file, width, height)) return err;
    const uint8_t map[3] = {0, 0, 0};
    if (int32_t err = PISaveBytes(file, map, 3)) return err;
    RLTable table;
    // stride counts pixels, not bytes, and the 64-bit product keeps the row offset of a large
    // image from overflowing.
    for (int32_t r = 0; r < height; ++r)
        if (int32_t err = SaveCompressedLine(file, pixels + int64_t(r) * stride, width, &table))
            return err;
    return 0;
}

int32_t OnExport2D(int32_t, PIExport2DParams* block) {
    return PIRunImageExporter(block, kFileType, WriteImage);
}

} // namespace img
