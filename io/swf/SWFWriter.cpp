/*
 * Builds an SWF movie in memory and writes it to the output file at the end. Fields are packed
 * highest bit first into tag_; PutTag then copies the finished body behind a tag header into file_
 * and empties tag_ for the next tag. WriteHeader comes first, then for each frame the background,
 * the shapes and ShowFrame, and last Finish, which fills in the length and frame count.
 * RemoveFrameShapes covers the shapes begun since the last background, so it must run before the
 * next one is set.
 */
#include "io/swf/SWFWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/io/OSIFile.h"
#include "platform/types/OSICreate.h"

namespace {

constexpr int32_t kTagEnd = 0, kTagShowFrame = 1, kTagRemoveObject = 5, kTagBackground = 9,
                  kTagDefineShape2 = 22, kTagPlaceObject2 = 26;
// Widths the format's fields can state: 5 bits of field width, 4 bits of edge width less 2.
constexpr int32_t kMaxFieldBits = 31;
constexpr int32_t kMaxEdgeBits = 17;
constexpr int32_t kHeaderRectBits = 15;

// Room for `more` bytes after the buffer's length: capacity doubles (a copy of the old bytes),
// so n bytes cost O(n) copying in all.
OSIErr Reserve(SWFWriter::BitBuffer& b, int64_t more) {
    // A buffer that was freed has no data and is refused here, before anything can be written
    // through null.
    if (!b.data) return kOSIErrMemory;
    const int64_t need = b.length + more;
    if (need <= b.capacity) return kOSINoErr;
    if (need > SWFWriter::BitBuffer::kMaxBytes) return kOSIErrMemory;
    int64_t capacity = std::max(b.capacity, SWFWriter::BitBuffer::kInitialCapacity);
    // The last doubling is held to the maximum. The check above has made sure that the need fits
    // in it, so the loop ends.
    while (capacity < need)
        capacity = std::min(capacity * 2, SWFWriter::BitBuffer::kMaxBytes);
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[size_t(capacity)]);
    if (!grown) return kOSIErrMemory;
    std::memcpy(grown.get(), b.data.get(), size_t(b.length));
    b.data = std::move(grown);
    b.capacity = capacity;
    return kOSINoErr;
}

// Stores the accumulator as the next byte and opens an empty one with all 8 bits free.
OSIErr Flush(SWFWriter::BitBuffer& b) {
    if (OSIErr err = Reserve(b, 1)) return err;
    b.data[size_t(b.length++)] = b.accumulator;
    b.accumulator = 0;
    b.freeBits = 8;
    return kOSINoErr;
}

// Appends whole bytes to a byte-aligned buffer.
OSIErr AppendBytes(SWFWriter::BitBuffer& b, const uint8_t* bytes, int64_t n) {
    // An empty append still reports a missing buffer, as Reserve would.
    if (n <= 0) return b.data ? kOSINoErr : kOSIErrMemory;
    if (OSIErr err = Reserve(b, n)) return err;
    std::memcpy(b.data.get() + b.length, bytes, size_t(n));
    b.length += n;
    return kOSINoErr;
}

void InitBuffer(SWFWriter::BitBuffer& b) {
    // This new throws when memory runs out, so a writer whose construction completes has both
    // buffers.
    b.data.reset(new uint8_t[size_t(SWFWriter::BitBuffer::kInitialCapacity)]);
    b.capacity = SWFWriter::BitBuffer::kInitialCapacity;
    b.length = 0;
    b.accumulator = 0;
    b.freeBits = 8;
}

// Writes the low byte first whatever the machine's own byte order: 0x0102 in two bytes becomes 02
// 01.
void Little(uint8_t* out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = uint8_t(v >> (8 * i));
}

} // namespace

SWFWriter* SWFWriter::Create() {
    return OSICreate<SWFWriter>();
}

SWFWriter::SWFWriter() {
    InitBuffer(file_);
    InitBuffer(tag_);
}

// Takes the low n bits of the value, highest first, in pieces that fit the accumulator's free
// bits. With 3 bits free, the five bits 10110 go in as 101, which completes a byte, and then 10 at
// the top of the next. Higher bits are masked off, so a negative number cast to unsigned comes out
// as two's complement of width n.
OSIErr SWFWriter::PutBits(BitBuffer& b, uint32_t value, int32_t n) {
    if (n <= 0) return kOSINoErr;
    while (n > 0) {
        const int32_t take = std::min(n, b.freeBits);
        const uint32_t field = uint32_t((uint64_t(value) >> (n - take)) & ((1u << take) - 1));
        b.accumulator = uint8_t(b.accumulator | (field << (b.freeBits - take)));
        b.freeBits -= take;
        n -= take;
        if (b.freeBits == 0)
            if (OSIErr err = Flush(b)) return err;
    }
    return kOSINoErr;
}

// Eight free bits mean that nothing is pending. Otherwise zeros fill the byte, which makes PutBits
// store it.
OSIErr SWFWriter::Pad(BitBuffer& b) {
    return b.freeBits == 8 ? kOSINoErr : PutBits(b, 0, b.freeBits);
}

// Width of a two's complement field that holds each of the values: the bits of the largest
// magnitude plus one for the sign. 5 needs 3 + 1 = 4. Only the magnitude counts, so -4 gets 4 bits
// too, though 3 would hold it.
int32_t SWFWriter::SignedBits(std::initializer_list<int64_t> values) {
    int64_t m = 0;
    for (int64_t v : values)
        m = std::max(m, v < 0 ? -v : v);
    if (m == 0) return 1;
    int32_t n = 1;
    while (n < 63 && m >= (int64_t(1) << n))
        ++n;
    return n + 1;
}

// Bits needed to write any index from 0 to count: 0 for no styles, 1 for one, 3 for four.
int32_t SWFWriter::CountBits(int64_t count) {
    int32_t n = 0;
    while (n < 63 && count >= (int64_t(1) << n))
        ++n;
    return n;
}

OSIErr SWFWriter::PutRect(BitBuffer& b, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax,
                          int32_t bits) {
    const int32_t need = SignedBits({xmin, ymin, xmax, ymax});
    // A negative width asks for the smallest that fits. A given width is kept even if larger than
    // needed, and is an error if too small.
    if (bits < 0) bits = need;
    if (need > bits || bits > kMaxFieldBits) return kSWFErrRange;
    if (OSIErr err = PutBits(b, uint32_t(bits), 5)) return err;
    // The format stores both x values before both y values, unlike the parameter order.
    for (int32_t v : {xmin, xmax, ymin, ymax})
        if (OSIErr err = PutBits(b, uint32_t(v), bits)) return err;
    return Pad(b);
}

void SWFWriter::FreeBuffer(BitBuffer& b) {
    b.data.reset();
    b.capacity = 0;
    b.length = 0;
}

OSIErr SWFWriter::PutU16(BitBuffer& b, int32_t v) {
    if (OSIErr err = PutByte(b, v & 0xFF)) return err;
    return PutByte(b, (v >> 8) & 0xFF);
}

// A tag header is a 16-bit word with the code above a 6-bit length. A background (code 9) of 3
// bytes gives 9 * 64 + 3 = 579, stored as 43 02. A length field of 63 says that the real length
// follows in 4 bytes, so 62 is the longest body with a short header.
OSIErr SWFWriter::PutTag(int32_t code, BitBuffer* body) {
    const int64_t length = body ? body->length : 0;
    uint8_t header[6];
    int n = 2;
    if (length <= 62) {
        Little(header, uint32_t(code * 64 + length), 2);
    } else {
        Little(header, uint32_t(code * 64 + 63), 2);
        Little(header + 2, uint32_t(length), 4);
        n = 6;
    }
    if (OSIErr err = AppendBytes(file_, header, n)) return err;
    if (body) {
        if (OSIErr err = AppendBytes(file_, body->data.get(), length)) return err;
        // Empties the body but keeps its memory for the next tag. Bits still in the accumulator
        // are dropped, so a body that ends in a bit field must be padded before it comes here.
        body->length = 0;
        body->accumulator = 0;
        body->freeBits = 8;
    }
    return kOSINoErr;
}

OSIErr SWFWriter::WriteHeader(OSIFile* file, float width, float height, float framesPerSecond) {
    const double w = std::trunc(double(width) * 20.0), h = std::trunc(double(height) * 20.0);
    const double limit = double(int64_t(1) << 30);
    // The negated test refuses NaN as well. Below 2^30 a side needs at most 31 bits, the widest
    // field a RECT can state.
    if (!(w >= 0 && w < limit && h >= 0 && h < limit)) return kSWFErrRange;
    output_ = file;
    frameCount_ = 0;
    lastId_ = 0;
    removalMark_ = 0;
    depths_.clear();
    // Sides up to 16383 twips keep the fixed 15-bit RECT (9 bytes); wider frames need the
    // computed width, which moves the frame rate and count along.
    const int32_t bits = std::max(kHeaderRectBits, SignedBits({int64_t(w), int64_t(h)}));
    double rate = std::trunc(double(framesPerSecond));
    // The rate is held to 1..255, the whole numbers one byte can state above zero; NaN ends up as
    // 1.
    rate = rate >= 1 ? std::min(rate, 255.0) : 1.0;
    // Signature, version and four zero bytes for the file length, which Finish overwrites.
    const uint8_t start[8] = {'F', 'W', 'S', 4, 0, 0, 0, 0};
    if (OSIErr err = AppendBytes(file_, start, sizeof start)) return err;
    if (OSIErr err = PutRect(file_, 0, 0, int32_t(w), int32_t(h), bits)) return err;
    // The rate is 8.8 fixed point with the low byte first, so the zero fraction goes ahead of the
    // whole frames.
    if (OSIErr err = PutByte(file_, 0)) return err;
    if (OSIErr err = PutByte(file_, int32_t(rate))) return err;
    // Remembered because the RECT before it varies in size. With 15-bit sides it takes 5 + 4 * 15
    // = 65 bits, padded to 9 bytes, and the count lies at 8 + 9 + 2 = 19.
    frameCountOffset_ = file_.length;
    return PutU16(file_, 0);
}

OSIErr SWFWriter::PutColour(int32_t red, int32_t green, int32_t blue) {
    for (int32_t c : {red, green, blue})
        if (OSIErr err = PutByte(tag_, c)) return err;
    return kOSINoErr;
}

OSIErr SWFWriter::SetBackgroundColor(int32_t red, int32_t green, int32_t blue) {
    if (OSIErr err = PutColour(red, green, blue)) return err;
    if (OSIErr err = PutTag(kTagBackground, &tag_)) return err;
    // Ids above this mark belong to the frame now starting; RemoveFrameShapes begins right after
    // it.
    removalMark_ = lastId_;
    return kOSINoErr;
}

OSIErr SWFWriter::BeginShape() {
    if (lastId_ >= 0xFFFF) return kSWFErrRange; // character ids are 16-bit
    try {
        // Slot id - 1 holds the depth of a shape. It starts as the fill depth until EndShape
        // records the real one.
        depths_.resize(size_t(lastId_) + 1, kSWFFillDepth);
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    fillCount_ = fillBits_ = lineCount_ = lineBits_ = 0;
    // A reader starts each shape with the pen at 0,0 and no fills, so the remembered state must
    // start there too, or ChangeFills and MoveTo would leave out records that are needed.
    penX_ = penY_ = fill0_ = fill1_ = 0;
    // Raised only after the resize succeeded, so depths_ has a slot for each id given out.
    ++lastId_;
    return PutU16(tag_, lastId_);
}

OSIErr SWFWriter::PutShapeBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    return PutRect(tag_, xmin, ymin, xmax, ymax, -1);
}

OSIErr SWFWriter::PutStyleCount(int32_t count, int32_t* kept, int32_t* bits) {
    // An index must fit the 4-bit NumFillBits / NumLineBits.
    if (count < 0 || CountBits(count) > 15) return kSWFErrRange;
    // One byte holds counts up to 254; 255 announces a 16-bit count. 300 is written as FF 2C 01.
    if (count < 255) {
        if (OSIErr err = PutByte(tag_, count)) return err;
    } else {
        if (OSIErr err = PutByte(tag_, 0xFF)) return err;
        if (OSIErr err = PutU16(tag_, count)) return err;
    }
    *kept = count;
    *bits = CountBits(count);
    return kOSINoErr;
}

OSIErr SWFWriter::PutFillStyleCount(int32_t count) {
    return PutStyleCount(count, &fillCount_, &fillBits_);
}

OSIErr SWFWriter::PutSolidFill(int32_t red, int32_t green, int32_t blue) {
    if (OSIErr err = PutByte(tag_, 0x00)) return err;
    return PutColour(red, green, blue);
}

OSIErr SWFWriter::PutRadialFill(int32_t radius, int32_t centreX, int32_t centreY, int32_t innerRed,
                                int32_t innerGreen, int32_t innerBlue, int32_t outerRed,
                                int32_t outerGreen, int32_t outerBlue) {
    // A 16.16 scale taking the 32768-twip gradient square onto a circle of that radius.
    const int64_t scale = int64_t(radius) * 4;
    // The gradient square reaches 16384 twips from its centre, so radius r needs the factor r /
    // 16384, which in 16.16 is r * 65536 / 16384 = r * 4. A radius of 200 gives 800.
    const int32_t scaleBits = SignedBits({scale});
    const int32_t moveBits = SignedBits({centreX, centreY});
    if (scaleBits > kMaxFieldBits || moveBits > kMaxFieldBits) return kSWFErrRange;
    if (OSIErr err = PutByte(tag_, 0x12)) return err;
    // The matrix fields in file order: scale present, its width, x and y scale, no rotation, then
    // the width and values of the move to the centre.
    const struct {
        uint32_t value;
        int32_t bits;
    } matrix[] = {{1, 1},
                  {uint32_t(scaleBits), 5},
                  {uint32_t(scale), scaleBits},
                  {uint32_t(scale), scaleBits},
                  {0, 1},
                  {uint32_t(moveBits), 5},
                  {uint32_t(centreX), moveBits},
                  {uint32_t(centreY), moveBits}};
    for (const auto& f : matrix)
        if (OSIErr err = PutBits(tag_, f.value, f.bits)) return err;
    if (OSIErr err = Pad(tag_)) return err;
    // Two gradient stops follow: the inner colour at ratio 0, the centre, and the outer colour at
    // 255, the rim.
    if (OSIErr err = PutByte(tag_, 2)) return err;
    if (OSIErr err = PutByte(tag_, 0)) return err;
    if (OSIErr err = PutColour(innerRed, innerGreen, innerBlue)) return err;
    if (OSIErr err = PutByte(tag_, 255)) return err;
    return PutColour(outerRed, outerGreen, outerBlue);
}

OSIErr SWFWriter::PutLineStyleCount(int32_t count) {
    return PutStyleCount(count, &lineCount_, &lineBits_);
}

OSIErr SWFWriter::PutLineStyle(int32_t width, int32_t red, int32_t green, int32_t blue) {
    if (width < 0 || width > 0xFFFF) return kSWFErrRange;
    if (OSIErr err = PutU16(tag_, width)) return err;
    return PutColour(red, green, blue);
}

// States how wide the fill and line indices in the following records are, so both style counts
// must be written before it. There is no padding: the records go on at the next bit.
OSIErr SWFWriter::PutStyleBits() {
    if (OSIErr err = PutBits(tag_, uint32_t(fillBits_), 4)) return err;
    return PutBits(tag_, uint32_t(lineBits_), 4);
}

OSIErr SWFWriter::ChangeFills(int32_t fill0, int32_t fill1, int32_t x, int32_t y) {
    const bool change0 = fill0 != fill0_, change1 = fill1 != fill1_;
    const bool move = x != penX_ || y != penY_;
    // With nothing to change the flags would be 0, and six zero bits are the end-of-shape record,
    // so nothing may be written.
    if (!change0 && !change1 && !move) return kOSINoErr;
    const int32_t moveBits = SignedBits({x, y});
    // An index past the style array would be cut to the field and name another style.
    if ((change0 && (fill0 < 0 || fill0 > fillCount_)) ||
        (change1 && (fill1 < 0 || fill1 > fillCount_)) || (move && moveBits > kMaxFieldBits))
        return kSWFErrRange;
    fill0_ = fill0;
    fill1_ = fill1;
    // Each flag announces one field, and the fields must follow in the order move, fill 0, fill 1.
    // Moving and changing both fills gives 7.
    const uint32_t flags = (change1 ? 4u : 0u) | (change0 ? 2u : 0u) | (move ? 1u : 0u);
    if (OSIErr err = PutBits(tag_, flags, 6)) return err;
    if (move) {
        if (OSIErr err = PutBits(tag_, uint32_t(moveBits), 5)) return err;
        if (OSIErr err = PutBits(tag_, uint32_t(x), moveBits)) return err;
        if (OSIErr err = PutBits(tag_, uint32_t(y), moveBits)) return err;
        penX_ = x;
        penY_ = y;
    }
    if (change0)
        if (OSIErr err = PutBits(tag_, uint32_t(fill0), fillBits_)) return err;
    if (change1)
        if (OSIErr err = PutBits(tag_, uint32_t(fill1), fillBits_)) return err;
    return kOSINoErr;
}

// Index 0 selects no line. The record's flag 8 says that only a line style follows, in the width
// PutStyleBits stated.
OSIErr SWFWriter::SelectLineStyle(int32_t index) {
    if (index < 0 || index > lineCount_) return kSWFErrRange;
    if (OSIErr err = PutBits(tag_, 0x08, 6)) return err;
    return PutBits(tag_, uint32_t(index), lineBits_);
}

OSIErr SWFWriter::MoveTo(int32_t x, int32_t y) {
    // The pen of a new shape is at 0,0, so a move there needs no record. Moves hold positions in
    // the shape, while LineTo holds distances from the pen.
    if (x == penX_ && y == penY_) return kOSINoErr;
    const int32_t bits = SignedBits({x, y});
    if (bits > kMaxFieldBits) return kSWFErrRange;
    if (OSIErr err = PutBits(tag_, 0x01, 6)) return err;
    if (OSIErr err = PutBits(tag_, uint32_t(bits), 5)) return err;
    if (OSIErr err = PutBits(tag_, uint32_t(x), bits)) return err;
    if (OSIErr err = PutBits(tag_, uint32_t(y), bits)) return err;
    penX_ = x;
    penY_ = y;
    return kOSINoErr;
}

OSIErr SWFWriter::LineTo(int32_t x, int32_t y) {
    // Taken in 64 bits, since the distance between two 32-bit positions can be too large for 32.
    const int64_t dx = int64_t(x) - penX_, dy = int64_t(y) - penY_;
    if (dx == 0 && dy == 0) return kOSINoErr;
    const int32_t bits = SignedBits({dx, dy});
    // The 4-bit field holds the width less 2, so 17 is the widest. That covers up to 65535 twips
    // along each axis; a longer edge is refused, not split.
    if (bits > kMaxEdgeBits) return kSWFErrRange;
    if (OSIErr err = PutBits(tag_, 0x3, 2)) return err;
    // At least one distance is not zero here, so the width is at least 2 and the field cannot go
    // negative.
    if (OSIErr err = PutBits(tag_, uint32_t(bits - 2), 4)) return err;
    if (dx != 0 && dy != 0) {
        if (OSIErr err = PutBits(tag_, 1, 1)) return err;
        if (OSIErr err = PutBits(tag_, uint32_t(dx), bits)) return err;
        if (OSIErr err = PutBits(tag_, uint32_t(dy), bits)) return err;
    } else {
        // A straight line along one axis stores one distance: 00 marks it horizontal, 01 vertical.
        // An edge 5 twips to the right becomes 11 0010 00 0101, 12 bits in all.
        if (OSIErr err = PutBits(tag_, dx != 0 ? 0x0 : 0x1, 2)) return err;
        if (OSIErr err = PutBits(tag_, uint32_t(dx != 0 ? dx : dy), bits)) return err;
    }
    penX_ = x;
    penY_ = y;
    return kOSINoErr;
}

OSIErr SWFWriter::EndShape(uint16_t depth) {
    if (lastId_ < 1 || size_t(lastId_) > depths_.size()) return kOSIErrOpen; // no BeginShape
    // Six zero bits end the shape records, and padding then completes the last byte before the
    // body is copied.
    if (OSIErr err = PutBits(tag_, 0, 6)) return err;
    if (OSIErr err = Pad(tag_)) return err;
    if (OSIErr err = PutTag(kTagDefineShape2, &tag_)) return err;
    depths_[size_t(lastId_) - 1] = depth;
    // PutTag has emptied tag_, so the same buffer now takes the place tag: flags, depth, id. It
    // has no matrix, so the shape appears at its own coordinates.
    if (OSIErr err = PutByte(tag_, 0x02)) return err; // has-character only
    if (OSIErr err = PutU16(tag_, depth)) return err;
    if (OSIErr err = PutU16(tag_, lastId_)) return err;
    return PutTag(kTagPlaceObject2, &tag_);
}

OSIErr SWFWriter::ShowFrame() {
    // The header's frame count has 16 bits, so 65535 frames are the limit.
    if (frameCount_ == 0xFFFF) return kSWFErrRange;
    if (OSIErr err = PutTag(kTagShowFrame, nullptr)) return err;
    ++frameCount_;
    return kOSINoErr;
}

// Takes each shape begun since the last background off its depth. The mark stays where it is, so a
// second call before the next background would write the same removals again.
OSIErr SWFWriter::RemoveFrameShapes() {
    for (int32_t id = removalMark_ + 1; id <= lastId_; ++id) {
        const int32_t depth = size_t(id) <= depths_.size() ? depths_[size_t(id) - 1] : 1;
        if (OSIErr err = PutU16(tag_, id)) return err;
        if (OSIErr err = PutU16(tag_, depth)) return err;
        if (OSIErr err = PutTag(kTagRemoveObject, &tag_)) return err;
    }
    return kOSINoErr;
}

OSIErr SWFWriter::Finish() {
    if (OSIErr err = PutTag(kTagEnd, nullptr)) return err;
    if (!output_) return kOSIErrOpen;
    if (file_.length > 0) {
        if (!file_.data) return kOSIErrMemory;
        if (OSIErr err = output_->Write(file_.data.get(), int32_t(file_.length))) return err;
    }
    // Cuts off what an older, longer file may have left behind the new end.
    if (OSIErr err = output_->Truncate()) return err;
    // The position after the data serves as the file length, so the output must have been at its
    // start when the writing began.
    const int32_t length = output_->Position();
    uint8_t bytes[4];
    Little(bytes, uint32_t(length), 4);
    if (OSIErr err = output_->Seek(0, 4)) return err;
    if (OSIErr err = output_->Write(bytes, 4)) return err;
    // Low byte first like the length, at the place WriteHeader noted.
    Little(bytes, frameCount_, 2);
    if (OSIErr err = output_->Seek(0, int32_t(frameCountOffset_))) return err;
    if (OSIErr err = output_->Write(bytes, 2)) return err;
    return output_->Flush();
}
