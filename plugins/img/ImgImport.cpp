#include "plugins/img/ImgImport.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"

namespace img {
namespace {
constexpr int32_t kMaxSide = 32767; // the host's largest image side
constexpr int32_t kMapEntries = 256;
constexpr uint32_t kOpaque = 0xFF000000;

// The layout of the pixel data a frame describes.
struct Layout {
    int32_t width = 0, height = 0;
    int32_t depth = 0; // bits per pixel: colour depth + alpha depth
    int32_t unit = 0;  // bytes of one unit: a pixel, or a byte of packed pixels below 8 bits
    int32_t row = 0;   // bytes of one row
};

bool KnownDepth(int32_t d) {
    return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32;
}

// The layout, or false for a frame the reader refuses. Rows below 8 bits take every byte their
// last pixel touches.
bool LayoutOf(const NVImageFrame& f, Layout* out) {
    Layout l;
    l.width = int32_t(f.right) - f.left;
    l.height = int32_t(f.bottom) - f.top;
    l.depth = int32_t(f.colourDepth) + f.alphaDepth;
    if (l.width <= 0 || l.height <= 0 || l.width > kMaxSide || l.height > kMaxSide ||
        !KnownDepth(l.depth) || f.mapCount > kMapEntries)
        return false;
    l.unit = l.depth < 8 ? 1 : l.depth / 8;
    l.row = l.depth < 8 ? (l.width * l.depth + 7) / 8 : l.width * l.unit;
    *out = l;
    return true;
}

// The fewest file bytes that can hold the pixel data: the rows themselves, or coded lines of
// full packets of 128 units.
int64_t LeastPixelBytes(const Layout& l, bool coded) {
    const int64_t units = int64_t(l.row / l.unit) * l.height;
    return coded ? (units + kPacketUnits - 1) / kPacketUnits * (1 + l.unit)
                 : int64_t(l.row) * l.height;
}

int32_t LoadMap(PIFileRef* file, int32_t count, ColourTable* table) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t rgb[3];
        if (int32_t err = PILoadBytes(file, rgb, 3)) return err;
        table->entry[i] = kOpaque | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return 0;
}

uint8_t* RowBytes(const PINewImageParams& image, int32_t r) {
    return reinterpret_cast<uint8_t*>(image.pixels + int64_t(r) * image.stride);
}

int32_t LoadRawRows(PIFileRef* file, const Layout& l, const PINewImageParams& image) {
    for (int32_t r = 0; r < l.height; ++r)
        if (int32_t err = PILoadBytes(file, RowBytes(image, r), l.row)) return err;
    return 0;
}

// Packets run on from one row into the next; the reading stops as soon as the last row is
// full, also inside a packet.
int32_t LoadCodedRows(PIFileRef* file, const Layout& l, const PINewImageParams& image) {
    int32_t r = 0, at = 0;
    uint8_t unit[4];
    while (r < l.height) {
        uint8_t c = 0;
        if (int32_t err = PILoad1Mac(file, &c)) return err;
        if (c <= kRunMax) {
            if (int32_t err = PILoadBytes(file, unit, l.unit)) return err;
            for (int32_t n = c + 1; n > 0 && r < l.height; --n) {
                std::memcpy(RowBytes(image, r) + at, unit, size_t(l.unit));
                if ((at += l.unit) == l.row) ++r, at = 0;
            }
        } else {
            for (int32_t n = c - kRunMax; n > 0 && r < l.height;) {
                const int32_t k = std::min(n, (l.row - at) / l.unit);
                if (int32_t err = PILoadBytes(file, RowBytes(image, r) + at, k * l.unit))
                    return err;
                n -= k;
                if ((at += k * l.unit) == l.row) ++r, at = 0;
            }
        }
    }
    return 0;
}

// One row widened in place to host words, from its last pixel to its first, so that no word
// overwrites bytes not yet read.
void ConvertRow(uint8_t* b, const Layout& l, const ColourTable& table) {
    auto* out = reinterpret_cast<uint32_t*>(b);
    for (int32_t x = l.width - 1; x >= 0; --x) {
        uint32_t p;
        switch (l.depth) {
        case 32:
            p = uint32_t(b[4 * x]) | uint32_t(b[4 * x + 1]) << 8 | uint32_t(b[4 * x + 2]) << 16 |
                uint32_t(b[4 * x + 3]) << 24;
            break;
        case 24:
            p = kOpaque | uint32_t(b[3 * x]) << 16 | uint32_t(b[3 * x + 1]) << 8 | b[3 * x + 2];
            break;
        case 16: {
            const uint32_t w = uint32_t(b[2 * x]) << 8 | b[2 * x + 1];
            p = kOpaque | ((w >> 10) & 31) << 19 | ((w >> 5) & 31) << 11 | (w & 31) << 3;
            break;
        }
        case 8:
            p = table.entry[b[x]];
            break;
        default: { // 1, 2 or 4 bits from the most significant bit of each byte
            const int32_t bit = x * l.depth;
            const int32_t shift = 8 - l.depth - bit % 8;
            p = table.entry[(b[bit / 8] >> shift) & ((1 << l.depth) - 1)];
            break;
        }
        }
        out[x] = p;
    }
}
} // namespace

int32_t LoadHeader(PIFileRef* file, NVImageHeader* header) {
    if (int32_t err = PILoad2Mac(file, &header->version)) return err;
    return PILoad4Mac(file, &header->frames);
}

int32_t LoadFrame(PIFileRef* file, NVImageFrame* f) {
    int32_t err = PILoad4Mac(file, &f->unused);
    for (int16_t* v : {&f->top, &f->left, &f->bottom, &f->right})
        if (!err) err = PILoad2Mac(file, v);
    if (!err) err = PILoad1Mac(file, &f->colourDepth);
    if (!err) err = PILoad1Mac(file, &f->spare);
    for (int16_t* v : {&f->top2, &f->left2, &f->bottom2, &f->right2})
        if (!err) err = PILoad2Mac(file, v);
    if (!err) err = PILoad1Mac(file, &f->lineCoding);
    if (!err) err = PILoad1Mac(file, &f->alphaDepth);
    if (!err) err = PILoad4Mac(file, &f->reserved);
    if (!err) err = PILoad2Mac(file, &f->mapCount);
    if (!err) err = PILoad2Mac(file, &f->reserved2);
    return err;
}

int32_t ImportFile(PIHostCallback cb, PIFileRef* file, PIImport2DParams* block) {
    // Fresh for every import: an index past the file's map gives opaque black.
    ColourTable table;
    std::fill(std::begin(table.entry), std::end(table.entry), kOpaque);
    NVImageHeader header;
    NVImageFrame frame;
    Layout l;
    if (int32_t err = LoadHeader(file, &header)) return err;
    if (int32_t err = LoadFrame(file, &frame)) return err;
    if (!LayoutOf(frame, &l)) return 1;
    if (int32_t err = LoadMap(file, frame.mapCount, &table)) return err;
    // A file that cannot hold the pixels fails before the host makes their image.
    if (int64_t(PIGetFileLen(file)) - PIGetFilePos(file) <
        LeastPixelBytes(l, frame.lineCoding != 0))
        return 1;
    PINewImageParams image;
    if (int32_t err = PINewImage(cb, l.width, l.height, &image)) return err;
    block->image = image.image;
    if (!image.pixels || image.stride < l.width) return 1;
    const int32_t loaded =
        frame.lineCoding == 0 ? LoadRawRows(file, l, image) : LoadCodedRows(file, l, image);
    if (loaded) return loaded;
    for (int32_t r = 0; r < l.height; ++r)
        ConvertRow(RowBytes(image, r), l, table);
    return 0;
}

int32_t OnImport2D(int32_t, PIImport2DParams* block) {
    return PIRunImporter(block->file, block, [](PIFileRef* file, void* b) {
        auto* params = static_cast<PIImport2DParams*>(b);
        return ImportFile(params->callback, file, params);
    });
}

} // namespace img
