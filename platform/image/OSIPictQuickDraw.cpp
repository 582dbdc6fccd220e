// QuickDraw version 2 pictures: the recorder (one DirectBitsRect, rows packed per component)
// and the reader of the bitmap opcodes. The reader walks the picture twice: once to check every
// opcode, count and row against the bytes there are, then, only when all of it holds, to draw
// into an image of the frame's size.
#include "platform/image/OSIPictQuickDraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/io/OSIFile.h"

namespace {

constexpr size_t kFileHeader = 512;
constexpr uint16_t kEndOfPicture = 0x00FF;

// ---- recording -------------------------------------------------------------------------------

// PackBits: runs of 3 to 128 equal bytes as 257 - n and the byte; the rest as literal groups of
// up to 128 bytes, n - 1 then the bytes.
void PackBits(const uint8_t* in, size_t n, std::vector<uint8_t>* out) {
    size_t i = 0;
    while (i < n) {
        // Counts how often the byte at i repeats, capped at 128 because the count byte can express
        // no longer run.
        size_t run = 1;
        while (i + run < n && run < 128 && in[i + run] == in[i])
            ++run;
        if (run >= 3) {
            // The count byte lies between 129, for 128 bytes, and 254, for 3. The bytes AA AA AA
            // 01 02 become FE AA, then 01 01 02.
            out->push_back(uint8_t(257 - run));
            out->push_back(in[i]);
            i += run;
            continue;
        }
        size_t start = i, count = 0;
        while (i < n && count < 128) {
            // A literal group ends where three equal bytes begin, so the outer loop can code them
            // as a run. Two equal bytes stay literal, as a run would not make them shorter.
            if (i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2]) break;
            ++i;
            ++count;
        }
        // The count is at least 1 here: three equal bytes at the group's start would have been
        // taken as a run above, so count - 1 cannot wrap.
        out->push_back(uint8_t(count - 1));
        out->insert(out->end(), in + start, in + start + count);
    }
}

// Writes big-endian values and remembers the first error. After a failure later calls do nothing,
// so OSIRecordPicture can emit long sequences and ask for Status() at the end.
class Recorder {
public:
    explicit Recorder(OSIFile& out) : out_(out) {}
    void U16(uint16_t v) { Put({uint8_t(v >> 8), uint8_t(v)}); }
    void U32(uint32_t v) { Put({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
    void Rect(int16_t t, int16_t l, int16_t b, int16_t r) {
        for (int16_t v : {t, l, b, r})
            U16(uint16_t(v));
    }
    void Bytes(const uint8_t* p, size_t n) {
        if (err_ || n == 0) return;
        err_ = out_.Write(p, int32_t(n));
        written_ += n;
    }
    size_t Written() const { return written_; }
    OSIErr Status() const { return err_; }

private:
    void Put(std::initializer_list<uint8_t> bytes) { Bytes(bytes.begin(), bytes.size()); }
    OSIFile& out_;
    OSIErr err_ = kOSINoErr;
    size_t written_ = 0;
};

// ---- reading ---------------------------------------------------------------------------------

struct QDRect {
    // Kept in 32 bits although the picture stores 16-bit values: -32768 to 32767 is 65535 wide,
    // which would not fit int16_t.
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// A big-endian reader over the picture's bytes. The failure flag is never cleared, so a caller may
// do several reads and test Ok() once before using the values. It holds a reference, so the
// OSIPictureBytes object must outlive it.
class Cursor {
public:
    Cursor(const OSIPictureBytes& in, size_t at) : in_(in), at_(at) {}
    bool Has(size_t n) const { return in_.Has(at_, n); }
    size_t At() const { return at_; }
    const uint8_t* Here() const { return in_.data + at_; }
    // Each read fails (false) once the bytes run out; values read past the end are 0.
    bool Skip(uint64_t n) {
        // A failed skip does not move the position.
        if (!in_.Has(at_, n)) return ok_ = false;
        at_ += size_t(n);
        return true;
    }
    uint8_t U8() {
        if (!Has(1)) return uint8_t(ok_ = false);
        return in_.data[at_++];
    }
    uint16_t U16() { return uint16_t(U8() << 8 | U8()); }
    uint32_t U32() { return uint32_t(U16()) << 16 | U16(); }
    QDRect Rect() {
        QDRect r;
        r.top = int16_t(U16());
        r.left = int16_t(U16());
        r.bottom = int16_t(U16());
        r.right = int16_t(U16());
        return r;
    }
    bool Ok() const { return ok_; }
    // Opcodes start at even offsets from the picture's start, which is why the base is passed in.
    // A missing pad byte counts as running out of data.
    void Align(size_t base) {
        if ((at_ - base) & 1) (void)Skip(1);
    }

private:
    const OSIPictureBytes& in_;
    size_t at_;
    bool ok_ = true;
};

// Unpacks PackBits groups of `unit` bytes (1, or 2 for 16-bit pixels) from exactly `count`
// bytes into exactly out.size() bytes; false when a group passes either end.
bool UnpackBits(const uint8_t* in, size_t count, size_t unit, std::vector<uint8_t>* out) {
    size_t i = 0, o = 0;
    const size_t n = out->size();
    while (i < count) {
        const uint8_t c = in[i++];
        if (c < 128) {
            const size_t len = (size_t(c) + 1) * unit;
            // Both indices stay within their limits, so these subtractions cannot wrap, and the
            // group is measured before a byte is copied.
            if (len > count - i || len > n - o) return false;
            std::memcpy(out->data() + o, in + i, len);
            i += len;
            o += len;
        } else if (c > 128) {
            // The count byte 0xFE repeats the next unit 3 times; with 2-byte units that writes 6
            // bytes from 2.
            const size_t reps = 257 - size_t(c);
            if (unit > count - i || reps * unit > n - o) return false;
            for (size_t k = 0; k < reps; ++k, o += unit)
                std::memcpy(out->data() + o, in + i, unit);
            i += unit;
        } // 128 is no operation
    }
    // A row that unpacks to fewer bytes than expected is refused as well.
    return o == n;
}

// One bitmap opcode's pixels, decoded row by row into `pixels` (width x height of its bounds)
// when that is given; without it, only checked.
struct Bits {
    QDRect bounds, src, dst;
    std::vector<uint32_t> pixels;
};

uint32_t Expand5(uint32_t v) {
    // Copies the top bits into the low ones so that the range ends meet: 0 stays 0, 16 becomes 132
    // and 31 becomes 255.
    return (v << 3) | (v >> 2);
}

// Leaves the cursor just behind the pixel data. The header is parsed the same way with or without
// decode, so the checking and the drawing pass consume the same bytes.
bool ReadBits(Cursor& c, uint16_t op, bool decode, Bits* bits) {
    const bool direct = op == 0x9A || op == 0x9B;
    // Odd opcodes carry a mask region after the transfer mode; it is stepped over and does not
    // clip the pixels.
    const bool region = op & 1;
    const bool packed = op >= 0x98;
    if (direct && !c.Skip(4)) return false; // base address
    const uint16_t rowWord = c.U16();
    // The top bit of the row word tells a pixel map from a plain one-bit bitmap; direct pixels are
    // pixel maps whatever the bit says. The mask below strips the flag bits from the byte count.
    const bool pixMap = direct || (rowWord & 0x8000);
    const size_t rowBytes = rowWord & 0x3FFF;
    bits->bounds = c.Rect();
    int pixelSize = 1, packType = 0, cmpCount = 1;
    if (pixMap) {
        (void)c.U16(); // version
        packType = c.U16();
        (void)c.Skip(4 + 4 + 4 + 2); // pack size, resolutions, pixel type
        pixelSize = c.U16();
        cmpCount = c.U16();
        (void)c.Skip(2 + 4 + 4 + 4); // component size, plane bytes, table, reserved
    }
    uint32_t palette[256];
    // Entries the colour table does not set stay opaque black, so every pixel value has a defined
    // colour.
    for (uint32_t& p : palette)
        p = 0xFF000000u;
    if (!pixMap) {
        palette[0] = 0xFFFFFFFFu; // a bitmap: 0 white, 1 black
    } else if (!direct) {
        (void)c.Skip(4);
        const uint16_t flags = c.U16();
        // The table stores its entry count minus one: 0x00FF means 256 entries and 0xFFFF none.
        // Each entry takes 8 bytes, a value and three 16-bit components.
        const int count = int16_t(c.U16()) + 1;
        if (count < 0 || count > 256 || !c.Has(size_t(count) * 8)) return false;
        for (int i = 0; i < count; ++i) {
            const int value = c.U16() & 0xFF;
            const uint32_t r = c.U16() >> 8, g = c.U16() >> 8, b = c.U16() >> 8;
            // With the flag set, entries are numbered by position; otherwise each names its own
            // index. Only the high byte of a component is kept.
            palette[(flags & 0x8000) ? i : value] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    bits->src = c.Rect();
    bits->dst = c.Rect();
    (void)c.U16(); // transfer mode: every bitmap is copied
    if (region) {
        const uint16_t size = c.U16();
        // The size word counts itself, so 2 is the smallest valid value and a size of 10 leaves 8
        // bytes to skip.
        if (size < 2 || !c.Skip(size - 2u)) return false;
    }
    // The header reads above mostly ignore their results; this one test covers them all before any
    // size is used.
    if (!c.Ok()) return false;

    const int64_t width = bits->bounds.Width(), height = bits->bounds.Height();
    if (width < 1 || height < 1 || width > OSIImage::kMaxSide || height > OSIImage::kMaxSide)
        return false;
    // The bytes of one row as stored before conversion, and how they are coded.
    size_t rowLength = rowBytes;
    size_t unit = 1;
    // Rows of fewer than 8 row bytes are stored unpacked even under a packing opcode.
    // OSIRecordPicture follows the same rule.
    bool rowPacked = packed && rowBytes >= 8;
    if (direct && pixelSize == 32) {
        if (packType == 0 || packType == 4) {
            if (cmpCount != 3 && cmpCount != 4) return false;
            // The unpacked row holds one plane per component, not rowBytes: 10 pixels with 3
            // components make 30 bytes although rowBytes is 40.
            rowLength = size_t(cmpCount) * size_t(width);
        } else if (packType == 2) {
            // Three bytes per pixel with no pad byte, never run-length coded.
            rowLength = size_t(width) * 3;
            rowPacked = false;
        } else if (packType == 1) {
            rowPacked = false;
            if (rowBytes < size_t(width) * 4) return false;
        } else {
            return false;
        }
    } else if (direct && pixelSize == 16) {
        if (packType == 1) rowPacked = false;
        else if (packType != 0 && packType != 3) return false;
        // Runs repeat whole 16-bit pixels, so UnpackBits works in 2-byte units.
        unit = 2;
        if (rowBytes < size_t(width) * 2) return false;
    } else if (!direct && (pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8)) {
        // Bits are rounded up to whole bytes: 10 one-bit pixels need (10 + 7) / 8 = 2. This check
        // keeps the pixel loop inside the row.
        if (rowBytes < (size_t(width) * size_t(pixelSize) + 7) / 8) return false;
    } else {
        return false;
    }
    std::vector<uint8_t> row(rowLength);
    // The checking pass needs one row buffer only; the full pixel array is made when drawing,
    // after every row has been found present.
    if (decode) bits->pixels.assign(size_t(width) * size_t(height), 0);
    for (int64_t y = 0; y < height; ++y) {
        if (rowPacked) {
            // The packed length is a word for rows over 250 row bytes and a single byte otherwise;
            // reading the wrong width would lose the place in all that follows.
            const size_t count = rowBytes > 250 ? c.U16() : c.U8();
            if (!c.Ok() || !c.Has(count) || !UnpackBits(c.Here(), count, unit, &row))
                return false;
            (void)c.Skip(count);
        } else {
            if (!c.Has(rowLength)) return false;
            std::memcpy(row.data(), c.Here(), rowLength);
            (void)c.Skip(rowLength);
        }
        if (!decode) continue;
        uint32_t* out = bits->pixels.data() + size_t(y) * size_t(width);
        const uint8_t* p = row.data();
        for (int64_t x = 0; x < width; ++x) {
            uint32_t v;
            if (direct && pixelSize == 32 && packType == 2) {
                v = 0xFF000000u | uint32_t(p[x * 3]) << 16 | uint32_t(p[x * 3 + 1]) << 8 |
                    p[x * 3 + 2];
            } else if (direct && pixelSize == 32 && packType == 1) {
                v = 0xFF000000u | uint32_t(p[x * 4 + 1]) << 16 | uint32_t(p[x * 4 + 2]) << 8 |
                    p[x * 4 + 3];
            } else if (direct && pixelSize == 32) {
                // With four components the alpha plane comes first, so red starts one width later;
                // with three, alpha is taken as 255.
                const uint8_t* plane = p + (cmpCount == 4 ? width : 0);
                const uint32_t a = cmpCount == 4 ? p[x] : 255;
                v = a << 24 | uint32_t(plane[x]) << 16 | uint32_t(plane[width + x]) << 8 |
                    plane[2 * width + x];
            } else if (direct) {
                // Five bits each for red, green and blue, with the top bit ignored: 0x7C00 gives
                // pure red, 255.
                const uint32_t w = uint32_t(p[x * 2] << 8 | p[x * 2 + 1]);
                v = 0xFF000000u | Expand5(w >> 10 & 31) << 16 | Expand5(w >> 5 & 31) << 8 |
                    Expand5(w & 31);
            } else {
                const int64_t bit = x * pixelSize;
                // Leftmost pixels sit in the high bits. With 2-bit pixels, x = 5 starts at bit 10,
                // which is byte 1 with a shift of 4. The sizes 1, 2, 4 and 8 never straddle a
                // byte.
                const int shift = 8 - pixelSize - int(bit & 7);
                v = palette[(p[bit >> 3] >> shift) & ((1 << pixelSize) - 1)];
            }
            out[x] = v;
        }
    }
    return true;
}

// Steps over a drawing opcode this reader does not draw; false for one it cannot measure.
bool SkipOpcode(Cursor& c, uint16_t op) {
    // The tests run from high opcodes to low and each relies on the ones before it, so their order
    // matters.
    if (op >= 0x8100) return c.Skip(c.U32());
    if (op >= 0x8000) return true;
    // The high byte gives the data length in 16-bit words: 0x0300 carries 6 bytes. The 24 for
    // 0x0C00 agrees with that.
    if (op >= 0x0100) return op == 0x0C00 ? c.Skip(24) : c.Skip(uint64_t(op >> 8) * 2);
    if (op >= 0xD0) return c.Skip(c.U32());
    if (op >= 0xB0) return true;
    if (op >= 0xA2) return c.Skip(c.U16());
    // A comment with data: a kind word, then a length word and that many bytes.
    if (op == 0xA1) {
        (void)c.Skip(2);
        return c.Skip(c.U16());
    }
    if (op == 0xA0) return c.Skip(2);
    if (op >= 0x9C || (op >= 0x92 && op <= 0x97)) return c.Skip(c.U16());
    // Regions and polygons begin with their own size, which counts itself.
    auto sized = [&c] {
        const uint16_t size = c.U16();
        return c.Ok() && size >= 2 && c.Skip(size - 2u);
    };
    // 0x78 to 0x7F carry no data; 0x01, 0x70 to 0x77 and 0x80 to 0x87 carry a sized record.
    if (op == 0x01 || (op >= 0x70 && op <= 0x87)) return op <= 0x7F && op >= 0x78 ? true : sized();
    if (op >= 0x88) return true;
    if (op >= 0x68) return c.Skip(4);
    if (op >= 0x60) return c.Skip(12);
    // In each group of sixteen the first eight opcodes carry a rectangle and the last eight carry
    // nothing.
    if (op >= 0x30) return (op & 0x0F) < 8 ? c.Skip(8) : true;
    if (op >= 0x2C) return c.Skip(c.U16());
    // Text opcodes hold a position of `before` bytes, then a count byte and that many characters.
    auto text = [&c](size_t before) { return c.Skip(before) && c.Skip(c.U8()); };
    switch (op) {
    case 0x00: case 0x17: case 0x18: case 0x19: case 0x1C: case 0x1E:
        return true;
    case 0x03: case 0x05: case 0x08: case 0x0D: case 0x11: case 0x15: case 0x16: case 0x23:
        return c.Skip(2);
    case 0x04:
        return c.Skip(1);
    case 0x06: case 0x07: case 0x0B: case 0x0C: case 0x0E: case 0x0F: case 0x21:
        return c.Skip(4);
    case 0x02: case 0x09: case 0x0A: case 0x10: case 0x20:
        return c.Skip(8);
    case 0x1A: case 0x1B: case 0x1D: case 0x1F: case 0x22:
        return c.Skip(6);
    case 0x24: case 0x25: case 0x26: case 0x27:
        return c.Skip(c.U16());
    case 0x28:
        return text(4);
    case 0x29: case 0x2A:
        return text(1);
    case 0x2B:
        return text(2);
    }
    return false; // pattern opcodes carry pixel patterns this reader does not measure
}

// Walks the picture: checks it (image null) or draws it. 1 when anything is off.
OSIErr Walk(const OSIPictureBytes& in, size_t base, const QDRect& frame, OSIImage* image,
            bool* drewAny) {
    // Skips the size word (2 bytes) and the frame (8) and lands on the version opcode, which
    // SkipOpcode steps over like any other.
    Cursor c(in, base + 10);
    Bits bits;
    for (;;) {
        c.Align(base);
        const uint16_t op = c.U16();
        // A picture that runs out before its end opcode is refused.
        if (!c.Ok()) return kOSIErrOpen;
        if (op == kEndOfPicture) return kOSINoErr;
        if (op == 0x90 || op == 0x91 || (op >= 0x98 && op <= 0x9B)) {
            if (!ReadBits(c, op, image != nullptr, &bits)) return kOSIErrOpen;
            *drewAny = true;
            if (!image) continue;
            // Source rectangle in the bitmap, destination in the frame; nearest pixel when
            // their sizes differ.
            const QDRect& s = bits.src;
            const QDRect& d = bits.dst;
            // Empty rectangles draw nothing, and the scaling below divides by the destination's
            // size.
            if (s.Width() < 1 || s.Height() < 1 || d.Width() < 1 || d.Height() < 1) continue;
            // Clipping to the frame keeps the row and column inside the image, which has the
            // frame's size.
            for (int32_t dy = std::max(d.top, frame.top); dy < std::min(d.bottom, frame.bottom);
                 ++dy) {
                // Maps the row by proportion, rounding down: 5 source rows over 10 destination
                // rows put row 7 on source row 3. The product is 64-bit because two sizes of up to
                // 65535 can exceed 32 bits.
                const int64_t sy = s.top + int64_t(dy - d.top) * s.Height() / d.Height() -
                                   bits.bounds.top;
                // The source rectangle may reach beyond the bitmap's bounds; such pixels keep what
                // the image already held.
                if (sy < 0 || sy >= bits.bounds.Height()) continue;
                uint32_t* out = image->Row(dy - frame.top);
                for (int32_t dx = std::max(d.left, frame.left);
                     dx < std::min(d.right, frame.right); ++dx) {
                    const int64_t sx = s.left + int64_t(dx - d.left) * s.Width() / d.Width() -
                                       bits.bounds.left;
                    if (sx < 0 || sx >= bits.bounds.Width()) continue;
                    out[dx - frame.left] =
                        bits.pixels[size_t(sy) * size_t(bits.bounds.Width()) + size_t(sx)];
                }
            }
            continue;
        }
        // A length that could not be read comes back as 0, and a skip of 0 may still succeed, so
        // the cursor's state is tested as well.
        if (!SkipOpcode(c, op) || !c.Ok()) return kOSIErrOpen;
    }
}

bool VersionTwoAt(const OSIPictureBytes& in, size_t base) {
    static constexpr uint8_t kVersion[4] = {0x00, 0x11, 0x02, 0xFF};
    return in.Has(base + 10, 4) && std::memcmp(in.data + base + 10, kVersion, 4) == 0;
}

} // namespace

OSIErr OSIRecordPicture(OSIFile& out, const OSIPixMap& map) {
    const int16_t w = int16_t(map.right - map.left), h = int16_t(map.bottom - map.top);
    const int cmp = map.cmpCount == 4 ? 4 : 3;
    if (w < 1 || h < 1 || !map.baseAddr) return kOSIErrOpen;
    // The picture may begin anywhere in the file, so its start is kept for writing the size word
    // later.
    const int32_t start = out.Position();
    Recorder r(out);
    r.U16(0); // size word, set at the end
    r.Rect(0, 0, h, w);
    r.U16(0x0011);
    r.U16(0x02FF);
    r.U16(0x0C00); // version 2 header: native resolution 72 dpi
    // The header's 24 data bytes start here: two words, two resolutions, the frame and a reserved
    // long.
    r.U16(0xFFFE);
    r.U16(0);
    r.U32(0x00480000);
    r.U32(0x00480000);
    r.Rect(0, 0, h, w);
    r.U32(0);
    r.U16(0x001E); // default highlight
    r.U16(0x0001); // clip to the frame
    // The region's size: these 2 bytes and the 8 of the rectangle that follows.
    r.U16(10);
    r.Rect(0, 0, h, w);
    r.U16(0x009A); // DirectBitsRect
    r.U32(0x000000FF);
    const size_t rowBytes = size_t(w) * 4;
    r.U16(uint16_t(rowBytes | 0x8000));
    r.Rect(0, 0, h, w);
    r.U16(0);                     // pixel map version
    r.U16(4);                     // packed per component
    r.U32(0);                     // pack size
    r.U32(0x00480000);            // resolutions
    r.U32(0x00480000);
    r.U16(16);                    // direct pixels
    r.U16(32);                    // pixel size
    r.U16(uint16_t(cmp));         // components: alpha kept when 4
    r.U16(8);                     // component size
    r.U32(0);                     // plane bytes, table, reserved
    r.U32(0);
    r.U32(0);
    r.Rect(0, 0, h, w);           // source
    r.Rect(0, 0, h, w);           // destination
    r.U16(0);                     // source copy
    std::vector<uint8_t> planes(size_t(cmp) * size_t(w)), packed;
    for (int32_t y = 0; y < h && !r.Status(); ++y) {
        const uint32_t* row = map.baseAddr + int64_t(y) * map.rowPixels;
        uint8_t* p = planes.data();
        // One plane after another, from the top byte down; the alpha plane is left out when three
        // components are recorded. ReadBits expects the same order.
        for (int shift : {24, 16, 8, 0}) {
            if (shift == 24 && cmp == 3) continue;
            for (int32_t x = 0; x < w; ++x)
                *p++ = uint8_t(row[x] >> shift);
        }
        // Only a picture one pixel wide gets here, with 4 row bytes; its rows go out unpacked and
        // without a length.
        if (rowBytes < 8) {
            r.Bytes(planes.data(), planes.size());
            continue;
        }
        packed.clear();
        PackBits(planes.data(), planes.size(), &packed);
        // The length's width must match what ReadBits expects. Up to 250 row bytes means at most
        // 62 pixels, so 248 plane bytes and no more than 250 packed, which one byte can hold.
        if (rowBytes > 250)
            r.U16(uint16_t(packed.size()));
        else
            r.Bytes(std::initializer_list<uint8_t>{uint8_t(packed.size())}.begin(), 1);
        r.Bytes(packed.data(), packed.size());
    }
    // Packed rows can leave an odd length; the pad byte puts the end opcode at an even offset,
    // where Walk's Align looks for it.
    if (r.Written() & 1) r.Bytes(std::initializer_list<uint8_t>{0}.begin(), 1);
    r.U16(kEndOfPicture);
    if (r.Status()) return r.Status();
    // The size word holds the low 16 bits of the picture's length.
    const int32_t end = out.Position();
    // Goes back to fill in the size word, then returns to the end so that the caller's next write
    // follows the picture. A picture of 70000 bytes stores 70000 - 65536 = 4464.
    OSIErr err = out.Seek(0, start);
    if (!err) err = out.WriteShort(int16_t(uint16_t(r.Written())));
    if (!err) err = out.Seek(0, end);
    return err;
}

bool OSILooksLikeQuickDrawPict(const OSIPictureBytes& in) {
    // The version opcode is looked for behind a 512-byte file header first, then at the very
    // start, as in a picture without that header.
    return VersionTwoAt(in, kFileHeader) || VersionTwoAt(in, 0);
}

OSIErr OSIDecodeQuickDrawPict(const OSIPictureBytes& in, int64_t maxPixels,
                              std::unique_ptr<OSIImage>* image) {
    // Cleared first, so the caller holds null after any failure; the finished image is handed over
    // only at the end.
    image->reset();
    const size_t base = VersionTwoAt(in, kFileHeader) ? kFileHeader : 0;
    if (!VersionTwoAt(in, base)) return kOSIErrOpen;
    // The frame follows the size word, which is not used because it may hold only part of the
    // length.
    Cursor c(in, base + 2);
    const QDRect frame = c.Rect();
    if (frame.Width() < 1 || frame.Height() < 1) return kOSIErrOpen;
    bool drew = false;
    // The checking pass goes to the end opcode before an image is made, so damaged data costs no
    // image allocation.
    if (OSIErr err = Walk(in, base, frame, nullptr, &drew)) return err;
    // A well-formed picture without a bitmap opcode is refused too, since nothing else is drawn.
    if (!drew) return kOSIErrOpen;
    std::unique_ptr<OSIImage> read;
    if (OSIErr err = OSINewPictureImage(frame.Width(), frame.Height(), maxPixels, &read))
        return err;
    if (OSIErr err = Walk(in, base, frame, read.get(), &drew)) return err;
    *image = std::move(read);
    return kOSINoErr;
}
