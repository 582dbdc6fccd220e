/*
 * Writes an image as a PNG signature, IHDR, one IDAT and IEND. ExportFile obtains a line and a
 * block buffer, and SaveStream reuses them for each row, passing the rows to SaveScanLine. The
 * IDAT length goes out before its data, so IDATLength must count exactly the bytes that SaveStream
 * and SaveScanLine later write. One Stream carries the CRC and Adler-32 across the rows, which
 * makes the order of the writes part of the result.
 */
#include "plugins/png/PngExport.h"

#include <algorithm>

#include "plugins/png/PngChecksums.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIImageExport.h"

namespace png {
namespace {
constexpr uint32_t kFileType = uint32_t(PIFourCC("PNGf"));
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The running checksums of one export.
struct Stream {
    CRCTable table;
    // Kept uninverted while data is added; the complement is taken once, when the chunk ends.
    uint32_t crc = 0xFFFFFFFF; // of the IDAT chunk
    uint32_t adler = 1;        // of the zlib stream
};

void BigEndian(uint32_t value, uint8_t* out) {
    out[0] = uint8_t(value >> 24), out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8), out[3] = uint8_t(value);
}

// Bytes of the IDAT data, fed to its CRC as they are written.
int32_t SaveData(PIFileRef* file, Stream* s, const void* data, int32_t length) {
    // The chunk type, zlib header, blocks and Adler-32 must all pass through here, while the
    // chunk's length and the CRC itself must not.
    s->crc = CalcCRC(s->table, s->crc, data, uint32_t(length));
    return PISaveBytes(file, data, length);
}

// The stored blocks of one line: only the last block of the last line is final.
int32_t SaveScanLine(PIFileRef* file, Stream* s, bool isLast, const uint32_t* row, uint8_t* line,
                     uint8_t* block, int32_t width) {
    line[0] = 0; // filter None
    PIPackPixels(row, width, PIPixelOrder::kRGBA, line + 1);
    const int32_t length = 4 * width + 1;
    // Adler-32 covers the uncompressed line with its filter byte, not the block heads, whereas the
    // CRC taken in SaveData covers both.
    s->adler = CalcADLER(s->adler, line, length);
    // A width of 20000 gives 80001 bytes, split into blocks of 65535 and 14466.
    for (int32_t at = 0; at < length;) {
        const int32_t n = std::min(kStoredBlockMax, length - at);
        int32_t written = 0;
        DeflateStore(isLast && at + n == length, line + at, n, block, &written);
        if (int32_t err = SaveData(file, s, block, written)) return err;
        at += n;
    }
    return 0;
}

int32_t SaveStream(PIFileRef* file, Stream* s, const uint32_t* pixels, int32_t stride,
                   int32_t width, int32_t height, uint8_t* line, uint8_t* block) {
    if (int32_t err = PISaveBytes(file, kSignature, 8)) return err;
    // After width and height come bit depth 8 and colour type 6 (RGBA), then zeros for
    // compression, filter and interlace.
    uint8_t header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0, 0, 0};
    BigEndian(uint32_t(width), header);
    BigEndian(uint32_t(height), header + 4);
    if (int32_t err = SaveChunk(file, PIFourCC("IHDR"), header, 13)) return err;
    uint8_t head[8];
    BigEndian(uint32_t(IDATLength(width, height)), head);
    BigEndian(uint32_t(PIFourCC("IDAT")), head + 4);
    // Only the length is written here; the type in the other half of head follows through SaveData
    // because the CRC includes it.
    if (int32_t err = PISaveBytes(file, head, 4)) return err;
    // The first byte names deflate; the second makes the pair a multiple of 31, as zlib requires:
    // 0x081D is 2077, or 31 * 67.
    const uint8_t zlib[2] = {0x08, 0x1D};
    if (int32_t err = SaveData(file, s, head + 4, 4)) return err;
    if (int32_t err = SaveData(file, s, zlib, 2)) return err;
    // Stride counts pixels, not bytes, since the rows are reached by uint32_t pointer arithmetic.
    for (int32_t r = 0; r < height; ++r)
        if (int32_t err = SaveScanLine(file, s, r == height - 1, pixels + int64_t(r) * stride, line,
                                       block, width))
            return err;
    uint8_t tail[4];
    BigEndian(s->adler, tail);
    // The Adler-32 is final only after the last row, and it must enter the CRC before that is
    // complemented.
    if (int32_t err = SaveData(file, s, tail, 4)) return err;
    BigEndian(~s->crc, tail);
    if (int32_t err = PISaveBytes(file, tail, 4)) return err;
    return SaveChunk(file, PIFourCC("IEND"), nullptr, 0);
}

int32_t WriteImage(PIFileRef* file, const PIExport2DParams* image) {
    return ExportFile(image->callback, file, image->pixels, image->stride, image->width,
                      image->height);
}
} // namespace

int64_t IDATLength(int32_t width, int32_t height) {
    const int64_t line = 4 * int64_t(width) + 1;
    const int64_t blocks = std::max<int64_t>(1, (line + kStoredBlockMax - 1) / kStoredBlockMax);
    // For 2 x 3 pixels a line is 9 bytes in one block, so 2 + 3 * (9 + 5) + 4 = 48.
    const int64_t length = 2 + int64_t(height) * (line + kStoredBlockHead * blocks) + 4;
    return length > INT32_MAX ? -1 : length;
}

int32_t SaveChunk(PIFileRef* file, uint32_t type, const void* data, int32_t length) {
    CRCTable table;
    MakeCRCTable(&table);
    uint8_t head[8];
    BigEndian(uint32_t(length), head);
    BigEndian(type, head + 4);
    uint32_t crc = CalcCRC(table, 0xFFFFFFFF, head + 4, 4);
    if (int32_t err = PISaveBytes(file, head, 8)) return err;
    // An empty chunk such as IEND never touches data, which may then be null; its CRC covers the
    // type alone.
    if (length > 0) {
        crc = CalcCRC(table, crc, data, uint32_t(length));
        if (int32_t err = PISaveBytes(file, data, length)) return err;
    }
    BigEndian(~crc, head);
    return PISaveBytes(file, head, 4);
}

int32_t ExportFile(PIHostCallback cb, PIFileRef* file, const uint32_t* pixels, int32_t stride,
                   int32_t width, int32_t height) {
    if (width < 0 || height < 0 || IDATLength(width, height) < 0) return 1;
    Stream s;
    MakeCRCTable(&s.table);
    // The line: filter byte and samples. The block: the largest block and its head fit.
    const int64_t lineBytes = 4 * int64_t(width) + 1;
    const int64_t blockBytes = lineBytes * 18 / 16 + 16;
    auto* line = static_cast<uint8_t*>(PIMalloc(cb, int32_t(lineBytes)));
    auto* block = line ? static_cast<uint8_t*>(PIMalloc(cb, int32_t(blockBytes))) : nullptr;
    // Stays 1 when either buffer is missing, so the frees below serve success and failure alike.
    int32_t result = 1;
    if (line && block) result = SaveStream(file, &s, pixels, stride, width, height, line, block);
    if (block) (void)PIFree(cb, block);
    if (line) (void)PIFree(cb, line);
    return result;
}

int32_t OnExport2D(int32_t, PIExport2DParams* block) {
    return PIRunImageExporter(block, kFileType, WriteImage);
}

} // namespace png
