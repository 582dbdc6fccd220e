/*
 * Writes a TIFF front to back in one pass. OnExport2D gives WriteImage to the SDK's exporter
 * frame, WriteImage unpacks the parameter block, and ExportFile saves header, directory, values
 * and rows. The directory's offsets are constants fixed before the first byte, so the order and
 * size of the saves must match them.
 */
#include "plugins/tiff/TiffExport.h"

#include "plugins/sdk/PIImageExport.h"

namespace tiffexport {
namespace {
constexpr uint32_t kFileType = uint32_t(PIFourCC("TIFF"));
constexpr int32_t kShort = 3, kLong = 4, kRational = 5;
constexpr int32_t kEntries = 13;
// 10 is the 8-byte header plus the 2-byte entry count; the last 4 is the next-directory offset: 10
// + 156 + 4.
constexpr int32_t kXResolution = 10 + kEntries * 12 + 4; // 170
constexpr int32_t kYResolution = kXResolution + 8;       // 178
constexpr int32_t kBitsPerSample = kYResolution + 8;     // 186
// Four 2-byte values end at 194. Another entry would shift everything by 12 and stop the build
// here until kPixelOffset follows.
static_assert(kBitsPerSample + 8 == kPixelOffset);

struct Entry {
    int32_t tag, type, count;
    uint32_t value; // a SHORT held in the entry stands in the first two bytes
};

int32_t SaveEntry(PIFileRef* file, const Entry& e) {
    // A single SHORT sits left-aligned in the 4-byte field: 4 becomes 0x00040000. BitsPerSample
    // has count 4, too large for the field, so its value is an offset and stays unshifted.
    const uint32_t value = e.type == kShort && e.count == 1 ? e.value << 16 : e.value;
    // Two 16-bit fields go out as one integer: tag 256 with type 4 is 0x01000004.
    if (int32_t err = PISaveIntMac(file, e.tag << 16 | e.type)) return err;
    if (int32_t err = PISaveIntMac(file, e.count)) return err;
    return PISaveIntMac(file, int32_t(value));
}

int32_t WriteImage(PIFileRef* file, const PIExport2DParams* image) {
    return ExportFile(file, image->pixels, image->stride, image->width, image->height);
}
} // namespace

int32_t ExportFile(PIFileRef* file, const uint32_t* pixels, int32_t stride, int32_t width,
                   int32_t height) {
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    // TIFF wants the entries in ascending order of tag.
    const Entry entries[kEntries] = {
        {256, kLong, 1, w},                // ImageWidth
        {257, kLong, 1, h},                // ImageLength
        {258, kShort, 4, kBitsPerSample},  // BitsPerSample
        {259, kShort, 1, 1},               // Compression: none
        {262, kShort, 1, 2},               // PhotometricInterpretation: RGB
        {273, kLong, 1, kPixelOffset},     // StripOffsets
        {277, kShort, 1, 4},               // SamplesPerPixel
        {278, kLong, 1, h},                // RowsPerStrip
        {279, kLong, 1, w * h * 4},        // StripByteCounts
        {282, kRational, 1, kXResolution}, // XResolution
        {283, kRational, 1, kYResolution}, // YResolution
        {296, kShort, 1, 2},               // ResolutionUnit: inch
        {338, kShort, 1, 2},               // ExtraSamples: unassociated alpha
    };
    // "MM" marks big-endian order, 42 identifies TIFF, and 8 puts the directory right behind the
    // header.
    if (int32_t err = PISaveShortMac(file, 0x4D4D)) return err;
    if (int32_t err = PISaveShortMac(file, 42)) return err;
    if (int32_t err = PISaveIntMac(file, 8)) return err;
    if (int32_t err = PISaveShortMac(file, kEntries)) return err;
    for (const Entry& e : entries)
        if (int32_t err = SaveEntry(file, e)) return err;
    // The 0 ends the chain of directories; each resolution is a fraction, 300/1.
    const int32_t values[] = {0, 300, 1, 300, 1}; // next directory, the two resolutions
    for (int32_t v : values)
        if (int32_t err = PISaveIntMac(file, v)) return err;
    for (int i = 0; i < 4; ++i)
        if (int32_t err = PISaveShortMac(file, 8)) return err;
    // The stride counts pixels, not bytes, and is widened first so that the product is formed in
    // 64 bits.
    for (int32_t r = 0; r < height; ++r)
        if (int32_t err =
                PISavePixels(file, pixels + int64_t(r) * stride, width, PIPixelOrder::kRGBA))
            return err;
    return 0;
}

int32_t OnExport2D(int32_t, PIExport2DParams* block) {
    return PIRunImageExporter(block, kFileType, WriteImage);
}

} // namespace tiffexport
