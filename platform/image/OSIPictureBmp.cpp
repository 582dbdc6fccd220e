// BMP pictures: the core and info headers (12, 40, 52, 56, 108 and 124 bytes), 1, 4 and 8-bit
// colour tables, 16, 24 and 32-bit pixels with or without bit-field masks, and run-length
// coded 8 and 4-bit rows. Rows are bottom-up unless the height is negative.
#include <algorithm>
#include <bit>
#include <vector>

#include "platform/image/OSIPictureDecoders.h"

namespace {

// Turns the bytes of a BMP into a new image of 0xAARRGGBB pixels. OSIDecodeBmp fills a Header
// through ReadHeader, lets Valid refuse depths and compressions that do not go together, checks
// that the data lies inside the bytes and then allocates through OSINewPictureImage. Uncompressed
// rows are converted by Pixel, one pixel at a time; run-length coded rows are first expanded by
// DecodeRle to one index per pixel and then looked up in the colour table. The later steps index
// without checks of their own, so this order must be kept.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One channel of a bit-field mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    // Largest value the channel can hold, 31 for a five-bit mask; 0 marks an absent mask.
    uint32_t max = 0;
    // Mask 0x03E0 gives shift 5 and max 31. The 64-bit shift below keeps a mask of 32 ones
    // defined, which shifting a 32-bit 1 by 32 places would not be.
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
        // A mask with holes counts only its lowest run of bits.
        max = (uint64_t(1) << std::countr_one(max)) - 1;
    }
    // Adding max / 2 rounds to the nearest value: 16 in five bits gives (16 * 255 + 15) / 31 =
    // 132, and 31 gives 255.
    uint32_t Get(uint32_t px, uint32_t missing) const {
        if (!max) return missing;
        const uint32_t v = (px >> shift) & max;
        return max == 255 ? v : (v * 255 + max / 2) / max;
    }
};

struct Header {
    int64_t width = 0, height = 0; // height as stored: negative rows run top-down
    int bits = 0;
    uint32_t compression = kRgb;
    uint32_t colours = 0;
    Channel r, g, b, a;
    size_t tableAt = 0;
    int tableEntry = 4;
};

// False when the header or its masks run past the data, or the header size is unknown. Whether the
// fields make sense together is left to Valid.
bool ReadHeader(const OSIPictureBytes& in, Header* h) {
    if (!in.Has(14, 4)) return false;
    const uint32_t size = in.U32(14);
    // This header has unsigned 16-bit sides, so its rows are always bottom-up, and its table
    // entries lack the fourth byte.
    if (size == 12) {
        if (!in.Has(14, 12)) return false;
        h->width = in.U16(18);
        h->height = in.U16(20);
        h->bits = in.U16(24);
        h->tableAt = 26;
        h->tableEntry = 3;
        return true;
    }
    if (size < 40 || !in.Has(14, size)) return false;
    // The casts keep the sign, and the 64-bit fields let OSIDecodeBmp negate even a height of
    // -2^31.
    h->width = int32_t(in.U32(18));
    h->height = int32_t(in.U32(22));
    h->bits = in.U16(28);
    h->compression = in.U32(30);
    h->colours = in.U32(46);
    h->tableAt = 14 + size_t(size);
    uint32_t masks[4] = {0, 0, 0, 0};
    if (h->compression == kBitFields || h->compression == kAlphaBitFields) {
        // Right after the 40-byte part: beyond the header, or inside a longer one.
        const int n = h->compression == kAlphaBitFields || size >= 56 ? 4 : 3;
        constexpr size_t at = 54;
        if (!in.Has(at, size_t(n) * 4)) return false;
        for (int i = 0; i < n; ++i)
            masks[i] = in.U32(at + size_t(i) * 4);
        // After a 40-byte header the masks push the table from byte 54 to 66 or 70; the masks of a
        // longer header are already counted in its size.
        if (size == 40) h->tableAt += size_t(n) * 4;
    } else if (h->bits == 16) {
        // Five bits per channel; the top bit is ignored, as the alpha mask stays 0 and Pixel then
        // uses 255.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (h->bits == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    h->r = Channel(masks[0]), h->g = Channel(masks[1]), h->b = Channel(masks[2]);
    h->a = Channel(masks[3]);
    return true;
}

// Run-length data must have a positive height because OSIDecodeBmp places those rows bottom-up
// without looking at topDown.
bool Valid(const Header& h) {
    switch (h.compression) {
    case kRgb:
        return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 ||
               h.bits == 32;
    case kRle8:
        return h.bits == 8 && h.height > 0;
    case kRle4:
        return h.bits == 4 && h.height > 0;
    case kBitFields:
    case kAlphaBitFields:
        return h.bits == 16 || h.bits == 32;
    }
    return false;
}

// The colour table (bits 1, 4, 8): at most 2^bits entries, as many as the file holds.
std::vector<uint32_t> ReadTable(const OSIPictureBytes& in, const Header& h) {
    std::vector<uint32_t> table;
    if (h.bits > 8) return table;
    const uint32_t most = 1u << h.bits;
    // A stored count of 0 means the full table of 2^bits entries.
    uint32_t n = h.colours ? std::min(h.colours, most) : most;
    for (uint32_t i = 0; i < n && in.Has(h.tableAt + size_t(i) * h.tableEntry, 3); ++i) {
        const size_t at = h.tableAt + size_t(i) * h.tableEntry;
        table.push_back(0xFF000000u | uint32_t(in.data[at + 2]) << 16 |
                        uint32_t(in.data[at + 1]) << 8 | in.data[at]);
    }
    // Lookups are not bounds-checked, so the table must cover the largest index: 4-bit pixels
    // reach 15 and need 16 entries.
    table.resize(most, 0xFF000000u); // indexes past the stored table read black
    return table;
}

// Run-length coded rows into indexes: pixels the coding skips keep index 0.
bool DecodeRle(const OSIPictureBytes& in, size_t at, const Header& h,
               std::vector<uint8_t>* indexes) {
    const int64_t w = h.width, rows = h.height;
    int64_t x = 0, y = 0;
    // Pixels outside the picture are dropped while x still advances, so an overlong run cannot
    // spill into the next row.
    auto put = [&](uint8_t v) {
        if (x < w && y < rows) (*indexes)[size_t(y * w + x)] = v;
        ++x;
    };
    // Ends at the end-of-picture code or once y passes the last row; data that stops before either
    // is a failure.
    while (y < rows) {
        if (!in.Has(at, 2)) return false;
        const uint8_t n = in.data[at], v = in.data[at + 1];
        at += 2;
        if (n > 0) {
            // A 4-bit run alternates the two halves of its byte: count 5 with value 0x12 writes 1,
            // 2, 1, 2, 1.
            for (int i = 0; i < n; ++i)
                put(h.bits == 8 ? v : uint8_t(i % 2 == 0 ? v >> 4 : v & 15));
            continue;
        }
        if (v == 0) { // end of row
            x = 0;
            ++y;
        } else if (v == 1) { // end of picture
            return true;
        } else if (v == 2) { // delta
            if (!in.Has(at, 2)) return false;
            x += in.data[at];
            y += in.data[at + 1];
            at += 2;
        } else { // v literal pixels, padded to a whole 16-bit word
            // Five 4-bit literals take 3 bytes, and the odd count then moves at by 4.
            const size_t bytes = h.bits == 8 ? v : (size_t(v) + 1) / 2;
            if (!in.Has(at, bytes)) return false;
            for (int i = 0; i < v; ++i) {
                const uint8_t byte = in.data[at + size_t(h.bits == 8 ? i : i / 2)];
                put(h.bits == 8 ? byte : uint8_t(i % 2 == 0 ? byte >> 4 : byte & 15));
            }
            at += bytes + (bytes & 1);
        }
    }
    return true;
}

uint32_t Pixel(const uint8_t* row, int64_t x, const Header& h, const std::vector<uint32_t>& table) {
    switch (h.bits) {
    case 1:
        // The leftmost pixel is in the highest bit, hence 7 - x % 8.
        return table[(row[x / 8] >> (7 - x % 8)) & 1];
    case 4:
        return table[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15];
    case 8:
        return table[row[x]];
    case 24:
        return 0xFF000000u | uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 |
               row[x * 3];
    }
    const uint32_t px = h.bits == 16
                            ? uint32_t(row[x * 2] | row[x * 2 + 1] << 8)
                            : uint32_t(row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 |
                                       uint32_t(row[x * 4 + 3]) << 24);
    return h.a.Get(px, 255) << 24 | h.r.Get(px, 0) << 16 | h.g.Get(px, 0) << 8 | h.b.Get(px, 0);
}

} // namespace

OSIErr OSIDecodeBmp(const OSIPictureBytes& in, int64_t maxPixels,
                    std::unique_ptr<OSIImage>* image) {
    image->reset();
    Header h;
    if (!in.Has(0, 14) || !ReadHeader(in, &h) || !Valid(h)) return kOSIErrOpen;
    const int64_t height = h.height < 0 ? -h.height : h.height;
    const uint64_t dataAt = in.U32(10);
    // Stored rows are padded to 32 bits; every row must be in the file before anything is made.
    const int64_t stride = (h.width * h.bits + 31) / 32 * 4;
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (h.width < 1 || height < 1) return kOSIErrOpen;
    // Comparing stride with the size first bounds the product with height. Missing data is still
    // reported as too large when a side passes kMaxSide.
    if (!rle && (stride > int64_t(in.size) || !in.Has(dataAt, uint64_t(stride) * uint64_t(height))))
        return h.width > OSIImage::kMaxSide || height > OSIImage::kMaxSide ? kOSIErrMemory
                                                                           : kOSIErrOpen;
    // The length of coded rows is not known ahead, so DecodeRle checks the rest as it reads.
    if (rle && !in.Has(dataAt, 2)) return kOSIErrOpen;
    std::unique_ptr<OSIImage> read;
    if (OSIErr err = OSINewPictureImage(h.width, height, maxPixels, &read)) return err;
    const std::vector<uint32_t> table = ReadTable(in, h);
    const bool topDown = h.height < 0;
    if (rle) {
        // Sized after OSINewPictureImage has limited width * height.
        std::vector<uint8_t> indexes(size_t(h.width * height), 0);
        if (!DecodeRle(in, size_t(dataAt), h, &indexes)) return kOSIErrOpen;
        for (int64_t y = 0; y < height; ++y) {
            uint32_t* row = read->Row(int32_t(height - 1 - y));
            for (int64_t x = 0; x < h.width; ++x)
                row[x] = table[indexes[size_t(y * h.width + x)]];
        }
    } else {
        for (int64_t y = 0; y < height; ++y) {
            const uint8_t* src = in.data + dataAt + uint64_t(y) * uint64_t(stride);
            uint32_t* row = read->Row(int32_t(topDown ? y : height - 1 - y));
            for (int64_t x = 0; x < h.width; ++x)
                row[x] = Pixel(src, x, h, table);
        }
    }
    *image = std::move(read);
    return kOSINoErr;
}
