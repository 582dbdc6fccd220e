/*
 * Turns a DefineShape2 body into fill styles, line styles and straight edges, or just checks it
 * when no shape is wanted. The bit reader fails for good on the first read past the end, so the
 * helpers chain reads with && and give up at the first false. The shape reader takes the styles
 * first, then loops over records, carrying the pen and the current styles from one to the next.
 * The public entry turns a failed allocation into an error code.
 */
#include "platform/movie/OSIMovieSwfShape.h"

#include <new>

bool OSISwfBits::Unsigned(int32_t n, uint32_t* v) {
    *v = 0;
    // A width of 0 succeeds with value 0. On failure the position stays put and failed_ makes
    // every later read fail too.
    if (failed_ || n < 0 || n > 32 || bit_ + size_t(n) > size_ * 8) {
        failed_ = true;
        return false;
    }
    // Bits enter from the right: reading 3 bits of 0xB0 (10110000) gives 101, which is 5.
    uint64_t value = 0;
    for (int32_t i = 0; i < n; ++i, ++bit_)
        value = value << 1 | ((data_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
    *v = uint32_t(value);
    return true;
}

bool OSISwfBits::Signed(int32_t n, int32_t* v) {
    uint32_t u = 0;
    *v = 0;
    if (!Unsigned(n, &u)) return false;
    // Sign-extends from bit n - 1: the 4 bits 1101 read as 13, gain the upper 28 ones and become
    // -3. Widths 0 and 32 are left out because shifting by -1 or 32 is undefined.
    if (n > 0 && n < 32 && (u >> (n - 1)) & 1u) u |= ~uint32_t(0) << n;
    *v = int32_t(u);
    return true;
}

bool OSISwfBits::U16(uint32_t* v) {
    uint32_t lo = 0, hi = 0;
    // Byte aligns first, so bits left in a partly read byte are dropped. Bytes 34 12 give 0x1234.
    const bool ok = Byte(&lo) && Byte(&hi);
    *v = lo | hi << 8;
    return ok;
}

bool OSISwfBits::U32(uint32_t* v) {
    uint32_t lo = 0, hi = 0;
    const bool ok = U16(&lo) && U16(&hi);
    *v = lo | hi << 16;
    return ok;
}

namespace {

// Pens beyond this many twips would overflow the edge records.
constexpr int64_t kMaxCoordinate = int64_t(1) << 30;

bool ReadColour(OSISwfBits& in, uint32_t* colour) {
    uint32_t r = 0, g = 0, b = 0;
    const bool ok = in.Byte(&r) && in.Byte(&g) && in.Byte(&b);
    *colour = r << 16 | g << 8 | b;
    return ok;
}

// A count byte of 0xFF means the real count follows in 16 bits: FF 2C 01 is 300.
bool ReadCount(OSISwfBits& in, uint32_t* count) {
    if (!in.Byte(count)) return false;
    return *count != 0xFF || in.U16(count);
}

// Two signed fields of the width the five bits before them give.
bool ReadPair(OSISwfBits& in, int32_t* p, int32_t* q) {
    uint32_t n = 0;
    return in.Unsigned(5, &n) && in.Signed(int32_t(n), p) && in.Signed(int32_t(n), q);
}

// A pair of 16.16 factors behind a flag: left as they were when the flag is clear.
bool ReadFactors(OSISwfBits& in, double* p, double* q) {
    uint32_t has = 0;
    int32_t a = 0, b = 0;
    if (!in.Unsigned(1, &has)) return false;
    // The caller's defaults stand, which for a new fill are the identity: a and d 1, b and c 0.
    if (!has) return true;
    if (!ReadPair(in, &a, &b)) return false;
    *p = a / 65536.0;
    *q = b / 65536.0;
    return true;
}

// MATRIX: scale and rotate-skew are 16.16 factors, translation in twips.
bool ReadMatrix(OSISwfBits& in, OSISwfFill* f) {
    in.Align();
    int32_t p = 0, q = 0;
    if (!ReadFactors(in, &f->a, &f->d) || !ReadFactors(in, &f->b, &f->c) || !ReadPair(in, &p, &q))
        return false;
    f->tx = p;
    f->ty = q;
    in.Align();
    return true;
}

bool ReadFill(OSISwfBits& in, OSISwfFill* f) {
    uint32_t type = 0;
    if (!in.Byte(&type)) return false;
    if (type == 0x00) return ReadColour(in, &f->colour);
    if (type != 0x12) return false; // only solid and radial fills are played
    f->radial = true;
    uint32_t count = 0;
    if (!ReadMatrix(in, f) || !in.Byte(&count)) return false;
    count &= 0x0F;
    // A radial fill therefore has 1 to 15 stops.
    if (count < 1) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t ratio = 0, colour = 0;
        if (!in.Byte(&ratio) || !ReadColour(in, &colour)) return false;
        f->stops.push_back({int32_t(ratio), colour});
    }
    return true;
}

OSIErr ReadShape(const uint8_t* body, size_t size, uint16_t* id, OSISwfShape* shape,
                 int64_t* edges) {
    OSISwfBits in(body, size);
    uint32_t v = 0, bits = 0;
    int32_t s = 0;
    if (!in.U16(&v) || !in.Unsigned(5, &bits)) return kOSIErrOpen;
    *id = uint16_t(v);
    for (int i = 0; i < 4; ++i)
        if (!in.Signed(int32_t(bits), &s)) return kOSIErrOpen;
    OSISwfShape scratch;
    OSISwfShape& out = shape ? *shape : scratch;
    uint32_t fillCount = 0, lineCount = 0;
    if (!ReadCount(in, &fillCount)) return kOSIErrOpen;
    // Styles are parsed even when only checking, since their length decides where the edge records
    // begin.
    for (uint32_t i = 0; i < fillCount; ++i) {
        OSISwfFill fill;
        if (!ReadFill(in, &fill)) return kOSIErrOpen;
        if (shape) out.fills.push_back(std::move(fill));
    }
    if (!ReadCount(in, &lineCount)) return kOSIErrOpen;
    for (uint32_t i = 0; i < lineCount; ++i) {
        OSISwfLine line;
        if (!in.U16(&v) || !ReadColour(in, &line.colour)) return kOSIErrOpen;
        line.width = int32_t(v);
        if (shape) out.lines.push_back(line);
    }
    uint32_t fillBits = 0, lineBits = 0;
    if (!in.Unsigned(4, &fillBits) || !in.Unsigned(4, &lineBits)) return kOSIErrOpen;
    int64_t x = 0, y = 0;
    uint32_t fill0 = 0, fill1 = 0, line = 0;
    *edges = 0;
    for (;;) {
        uint32_t edge = 0;
        if (!in.Unsigned(1, &edge)) return kOSIErrOpen;
        if (!edge) {
            uint32_t flags = 0;
            if (!in.Unsigned(5, &flags)) return kOSIErrOpen;
            // Six zero bits, the edge bit included, end the shape.
            if (flags == 0) return kOSINoErr;
            if (flags & 0x10) return kOSIErrOpen; // new styles: not in the subset
            if (flags & 0x01) {
                int32_t mx = 0, my = 0;
                if (!in.Unsigned(5, &bits) || !in.Signed(int32_t(bits), &mx) ||
                    !in.Signed(int32_t(bits), &my))
                    return kOSIErrOpen;
                // A move sets the pen absolutely, while edges are relative to it. Its fields have
                // at most 31 bits, which keeps the pen within kMaxCoordinate.
                x = mx;
                y = my;
            }
            if ((flags & 0x02) && !in.Unsigned(int32_t(fillBits), &fill0)) return kOSIErrOpen;
            if ((flags & 0x04) && !in.Unsigned(int32_t(fillBits), &fill1)) return kOSIErrOpen;
            if ((flags & 0x08) && !in.Unsigned(int32_t(lineBits), &line)) return kOSIErrOpen;
            // Indices count from 1, with 0 for no style, so an index equal to the count is valid.
            // A style whose flag is clear keeps its earlier value.
            if (fill0 > fillCount || fill1 > fillCount || line > lineCount) return kOSIErrOpen;
            continue;
        }
        uint32_t straight = 0, general = 0, vertical = 0;
        if (!in.Unsigned(1, &straight) || !in.Unsigned(4, &bits)) return kOSIErrOpen;
        if (!straight) return kOSIErrOpen; // curves: not in the subset
        int32_t dx = 0, dy = 0;
        const int32_t n = int32_t(bits) + 2;
        if (!in.Unsigned(1, &general)) return kOSIErrOpen;
        if (general) {
            if (!in.Signed(n, &dx) || !in.Signed(n, &dy)) return kOSIErrOpen;
        } else {
            // Only one axis is stored; the other delta stays 0.
            if (!in.Unsigned(1, &vertical) || !in.Signed(n, vertical ? &dy : &dx))
                return kOSIErrOpen;
        }
        const int64_t nx = x + dx, ny = y + dy;
        if (nx > kMaxCoordinate || nx < -kMaxCoordinate || ny > kMaxCoordinate ||
            ny < -kMaxCoordinate)
            return kOSIErrOpen;
        if (shape)
            out.edges.push_back({int32_t(x), int32_t(y), int32_t(nx), int32_t(ny), uint16_t(fill0),
                                 uint16_t(fill1), uint16_t(line)});
        ++*edges;
        x = nx;
        y = ny;
    }
}

} // namespace

// The shape's vectors are appended to, not cleared, and keep what was read before an error, so
// pass an empty shape and drop it on failure.
OSIErr OSIReadSwfShape(const uint8_t* body, size_t size, uint16_t* id, OSISwfShape* shape,
                       int64_t* edges) {
    try {
        return ReadShape(body, size, id, shape, edges);
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
}
