// The SWF writer's bytes: header and frame rate, tag headers, the shape records that write
// nothing, straight edges, style counts, a movie of backgrounds only, the wide-frame header, the
// depths of a frame's two shapes and their removal, and values the fields cannot hold.
#include <gtest/gtest.h>

#include "io/swf/SWFWriter.h"
#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieSwf.h"
#include "tests/io/swf/SwfTestSupport.h"

namespace {

// Reads n bytes as a little-endian number, starting from the highest: 2C 01 gives 0x012C = 300.
// The caller must make sure that at + n lies within the vector.
uint32_t Little(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[at + size_t(i)];
    return v;
}

// Copies the whole bytes written so far, so that later writes cannot alter the snapshot. Bits
// still waiting in the accumulator are not included; tests that care about them compare freeBits
// as well.
std::vector<uint8_t> TagBytes(const SWFWriter& w, size_t from = 0) {
    const auto& b = w.TagBuffer();
    return std::vector<uint8_t>(b.data.get() + from, b.data.get() + b.length);
}

TEST(SWFWriterTest, HeaderOfA320x240MovieAt12Fps) {
    SwfFile f;
    SWFWriter& w = f.Writer();
    ASSERT_EQ(w.WriteHeader(&f.File(), 320, 240, 12), 0);
    ASSERT_EQ(w.SetBackgroundColor(255, 255, 255), 0);
    ASSERT_EQ(w.ShowFrame(), 0);
    ASSERT_EQ(w.SetBackgroundColor(0, 0, 0), 0);
    ASSERT_EQ(w.ShowFrame(), 0);
    const std::vector<uint8_t> b = f.Finish();
    // 21 bytes are 8 for signature, version and length, 9 for the frame rectangle, 2 for the rate
    // and 2 for the frame count.
    ASSERT_GE(b.size(), 21u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "FWS");
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(Little(b, 4, 4), b.size());
    // 0x78 starts with 01111, a field width of 15 bits. Four such fields after the 5-bit width
    // make 65 bits, padded to 9 bytes; they hold 0, 6400, 0 and 4800 twips.
    const std::vector<uint8_t> rect = {0x78, 0x00, 0x03, 0x20, 0x00, 0x00, 0x09, 0x60, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 17), rect);
    // The rate is 8.8 fixed point, low byte first: fraction 0 and then 12, which the parser reads
    // as 12 * 256 = 3072.
    EXPECT_EQ(b[17], 0x00);
    EXPECT_EQ(b[18], 0x0C);
    EXPECT_EQ(Little(b, 19, 2), 2u);
    EXPECT_EQ(f.Lines()[0], "header FWS 4 size=0,6400,0,4800 rate=3072 frames=2 length=" +
                                std::to_string(b.size()));
}

TEST(SWFWriterTest, FrameRateIsTruncatedAndClamped) {
    // Only whole rates from 1 to 255 are written: 29.97 loses its fraction, 600 stops at 255, and
    // 0.5 and -3 are raised to 1.
    const struct {
        float fps;
        int written;
    } cases[] = {{0.5f, 1}, {600.0f, 255}, {29.97f, 29}, {1.0f, 1}, {255.9f, 255}, {-3.0f, 1}};
    for (const auto& c : cases) {
        SwfFile f;
        ASSERT_EQ(f.Writer().WriteHeader(&f.File(), 16, 16, c.fps), 0);
        ASSERT_EQ(f.Writer().SetBackgroundColor(1, 2, 3), 0);
        ASSERT_EQ(f.Writer().ShowFrame(), 0);
        const std::vector<uint8_t> b = f.Finish();
        // Even a 16-pixel frame gets the 9-byte rectangle, so the rate stays at bytes 17 and 18.
        EXPECT_EQ(b[18], c.written) << c.fps;
        EXPECT_EQ(b[17], 0);
    }
}

TEST(SWFWriterTest, TagHeadersShortUpTo62BytesLongFrom63) {
    // The short header packs the code and a 6-bit length into two bytes. A length of 63 there
    // announces a 4-byte length, so a 63-byte body already needs the long form although 63 fits in
    // six bits.
    for (int n : {0, 1, 62, 63, 64, 300}) {
        SWFWriter w;
        SWFWriter::BitBuffer body;
        // The 300-byte body is larger than this buffer, so PutBits also has to grow it.
        body.data.reset(new uint8_t[256]);
        body.capacity = 256;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(SWFWriter::PutBits(body, uint32_t(i), 8), 0);
        ASSERT_EQ(w.PutTag(9, &body), 0);
        const auto& f = w.FileBuffer();
        const std::vector<uint8_t> b(f.data.get(), f.data.get() + f.length);
        const size_t header = n <= 62 ? 2 : 6;
        ASSERT_EQ(b.size(), header + size_t(n)) << n;
        if (n <= 62) {
            // The code stands above the six length bits, hence 9 * 64: a body of 62 bytes gives
            // 576 + 62 = 638.
            EXPECT_EQ(Little(b, 0, 2), uint32_t(9 * 64 + n));
        } else {
            EXPECT_EQ(Little(b, 0, 2), uint32_t(9 * 64 + 63));
            EXPECT_EQ(Little(b, 2, 4), uint32_t(n));
        }
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(b[header + size_t(i)], uint8_t(i));
        // PutTag leaves the body empty, with all eight bits of the pending byte free, ready for
        // the next tag.
        EXPECT_EQ(body.length, 0);
        EXPECT_EQ(body.freeBits, 8);
    }
}

TEST(SWFWriterTest, RecordsToThePenOrUnchangedFillsWriteNothing) {
    SWFWriter w;
    ASSERT_EQ(w.BeginShape(), 0);
    // Two styles are declared so that the indices 1 and 2 used further down are in range.
    ASSERT_EQ(w.PutFillStyleCount(2), 0);
    const auto before = TagBytes(w);
    // A record can be shorter than the bits left in the pending byte, so comparing whole bytes
    // alone could miss it.
    const int32_t freeBits = w.TagBuffer().freeBits;
    // A new shape starts with the pen at (0, 0) and no fill on either side, so these three calls
    // ask for the state that already holds.
    EXPECT_EQ(w.LineTo(0, 0), 0);
    EXPECT_EQ(w.MoveTo(0, 0), 0);
    EXPECT_EQ(w.ChangeFills(0, 0, 0, 0), 0);
    EXPECT_EQ(TagBytes(w), before);
    EXPECT_EQ(w.TagBuffer().freeBits, freeBits);
    // Once moved and filled, the same again writes nothing either.
    ASSERT_EQ(w.ChangeFills(1, 2, 40, 60), 0);
    const auto moved = TagBytes(w);
    const int32_t movedFree = w.TagBuffer().freeBits;
    // Shows that the first change really was written; otherwise the comparisons after it would
    // pass on a writer that writes nothing.
    EXPECT_NE(moved, before);
    EXPECT_EQ(w.ChangeFills(1, 2, 40, 60), 0);
    EXPECT_EQ(w.MoveTo(40, 60), 0);
    EXPECT_EQ(w.LineTo(40, 60), 0);
    EXPECT_EQ(TagBytes(w), moved);
    EXPECT_EQ(w.TagBuffer().freeBits, movedFree);
}

TEST(SWFWriterTest, StraightEdgesByDirection) {
    // Bits written after the 2-byte shape id, from the pen at (0, 0).
    const struct {
        int32_t x, y;
        std::vector<uint8_t> bytes;
        int32_t freeBits;
    } cases[] = {
        // 1 1, width 8 - 2 = 0110, horizontal 0 0, dx 100 in 8 bits.
        {100, 0, {0xD8, 0x64}, 8},
        // 1 1, width 7 - 2 = 0101, vertical 0 1, dy -50 in 7 bits (1001110).
        {0, -50, {0xD5, 0x9C}, 1},
        // 1 1, width 3 - 2 = 0001, general 1, dx 3 (011), dy -2 (110).
        {3, -2, {0xC6, 0xF0}, 3},
    };
    for (const auto& c : cases) {
        SWFWriter w;
        ASSERT_EQ(w.BeginShape(), 0);
        ASSERT_EQ(w.LineTo(c.x, c.y), 0);
        // The two bytes skipped are the shape id that BeginShape puts first.
        std::vector<uint8_t> got = TagBytes(w, 2);
        // The last incomplete byte is still in the accumulator, its bits at the high end and the
        // unused low ones zero. For (3, -2), 13 bits are written, so the second byte is 0xF0 with
        // 3 bits free.
        if (w.TagBuffer().freeBits != 8) got.push_back(w.TagBuffer().accumulator);
        EXPECT_EQ(got, c.bytes) << c.x << "," << c.y;
        EXPECT_EQ(w.TagBuffer().freeBits, c.freeBits);
    }
}

TEST(SWFWriterTest, StyleCountsOneByteBelow255) {
    const struct {
        int32_t count;
        std::vector<uint8_t> bytes;
    } cases[] = {{0, {0x00}}, {254, {0xFE}}, {255, {0xFF, 0xFF, 0x00}}, {300, {0xFF, 0x2C, 0x01}}};
    for (const auto& c : cases) {
        SWFWriter w;
        ASSERT_EQ(w.BeginShape(), 0);
        ASSERT_EQ(w.PutFillStyleCount(c.count), 0);
        EXPECT_EQ(TagBytes(w, 2), c.bytes) << c.count;
        // A second writer puts the line style count directly after the shape id, at the same
        // offset as the fill style count.
        SWFWriter l;
        ASSERT_EQ(l.BeginShape(), 0);
        ASSERT_EQ(l.PutLineStyleCount(c.count), 0);
        EXPECT_EQ(TagBytes(l, 2), c.bytes) << c.count;
    }
}

TEST(SWFWriterTest, MovieWithoutShapesHasBackgroundsAndShowFrames) {
    SwfFile f;
    SWFWriter& w = f.Writer();
    ASSERT_EQ(w.WriteHeader(&f.File(), 64, 48, 10), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(w.SetBackgroundColor(10 * i, 20, 30), 0);
        ASSERT_EQ(w.ShowFrame(), 0);
        // Without shapes there is nothing to take off, and the exact file size checked below
        // proves that this call adds no tag.
        ASSERT_EQ(w.RemoveFrameShapes(), 0);
    }
    const std::vector<uint8_t> b = f.Finish();
    EXPECT_EQ(Little(b, 19, 2), 3u);
    // 21 header bytes, then per frame 43 02 r g b and 40 00, then 00 00.
    ASSERT_EQ(b.size(), 21u + 3 * 7 + 2);
    for (int i = 0; i < 3; ++i) {
        const size_t at = 21 + size_t(i) * 7;
        // Code 9 with 3 bytes is 9 * 64 + 3 = 0x0243, stored as 43 02; code 1 with no body is
        // 0x0040, stored as 40 00. The red value differs by frame, which also checks their order.
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at) + 7),
                  (std::vector<uint8_t>{0x43, 0x02, uint8_t(10 * i), 20, 30, 0x40, 0x00}));
    }
    EXPECT_EQ(b[b.size() - 2], 0);
    EXPECT_EQ(b[b.size() - 1], 0);
    EXPECT_EQ(TagNames(f.Lines()),
              (std::vector<std::string>{"SetBackgroundColor", "ShowFrame", "SetBackgroundColor",
                                        "ShowFrame", "SetBackgroundColor", "ShowFrame", "End"}));
}

TEST(SWFWriterTest, WideFramesGetAWiderHeaderField) {
    // The fields are signed, so each needs a bit above its value. 819 pixels are 16380 twips and
    // fit in 15 bits. 16384 pixels are 327680 twips and need 20, making 5 + 80 = 85 bits or 11
    // bytes, so the count moves to 8 + 11 + 2 = 21.
    const struct {
        int w, h;
        int64_t countAt;
    } cases[] = {
        {819, 600, 19}, {1024, 768, 19}, {1280, 1024, 19}, {16384, 100, 21}, {40000, 10, 22}};
    for (const auto& c : cases) {
        SwfFile f;
        SWFWriter& w = f.Writer();
        ASSERT_EQ(w.WriteHeader(&f.File(), float(c.w), float(c.h), 25), 0);
        EXPECT_EQ(w.FrameCountOffset(), c.countAt);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(w.SetBackgroundColor(0, 0, 255), 0);
            ASSERT_EQ(w.ShowFrame(), 0);
        }
        // Frames past the player's limit are refused by it: it needs only to read the header.
        const bool playable = OSIMovieSource::SizeAccepted(c.w, c.h);
        const std::vector<uint8_t> b = f.Finish(false);
        // Reading the count at the expected place shows that it is stored there for wider
        // rectangles too.
        EXPECT_EQ(Little(b, size_t(c.countAt), 2), 4u);
        EXPECT_EQ(f.Lines()[0], "header FWS 4 size=0," + std::to_string(c.w * 20) + ",0," +
                                    std::to_string(c.h * 20) +
                                    " rate=6400 frames=4 length=" + std::to_string(b.size()));
        OSIMovieSwf ours;
        ASSERT_EQ(ours.Load(f.Path()), playable ? 0 : kOSIErrMemory);
        if (!playable) continue;
        EXPECT_EQ(ours.GetFrameSize().h, c.w);
        EXPECT_EQ(ours.GetFrameSize().v, c.h);
        EXPECT_EQ(ours.FrameCount(), 4);
    }
}

TEST(SWFWriterTest, FrameShapesStandAtTheirOwnDepthsAndLeaveFromThem) {
    SwfFile f;
    SWFWriter& w = f.Writer();
    ASSERT_EQ(w.WriteHeader(&f.File(), 100, 100, 12), 0);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(w.SetBackgroundColor(255, 255, 255), 0);
        // The outline depth comes first, as in a traced frame, so it takes the lower id of each
        // pair although it stands above the fills.
        for (uint16_t depth : {kSWFOutlineDepth, kSWFFillDepth}) {
            ASSERT_EQ(w.BeginShape(), 0);
            ASSERT_EQ(w.PutShapeBounds(0, 0, 400, 400), 0);
            ASSERT_EQ(w.PutFillStyleCount(1), 0);
            ASSERT_EQ(w.PutSolidFill(200, 0, 0), 0);
            ASSERT_EQ(w.PutLineStyleCount(0), 0);
            ASSERT_EQ(w.PutStyleBits(), 0);
            // The path runs clockwise on a screen whose y grows downwards, so the inside is on its
            // right and the fill goes in the second argument.
            ASSERT_EQ(w.ChangeFills(0, 1, 0, 0), 0);
            for (auto [x, y] : {std::pair{400, 0}, {400, 400}, {0, 400}, {0, 0}})
                ASSERT_EQ(w.LineTo(x, y), 0);
            ASSERT_EQ(w.EndShape(depth), 0);
        }
        ASSERT_EQ(w.ShowFrame(), 0);
        // Removal comes after ShowFrame, or the shapes would be gone before the frame is
        // displayed; without it the next frame would place shapes on depths still taken.
        ASSERT_EQ(w.RemoveFrameShapes(), 0);
    }
    f.Finish();
    std::vector<std::string> placed;
    for (const std::string& l : f.Lines())
        if (l.rfind("PlaceObject2", 0) == 0 || l.rfind("RemoveObject", 0) == 0) placed.push_back(l);
    EXPECT_EQ(placed, (std::vector<std::string>{
                          "PlaceObject2 depth=2 id=1 move=0", "PlaceObject2 depth=1 id=2 move=0",
                          "RemoveObject id=1 depth=2", "RemoveObject id=2 depth=1",
                          "PlaceObject2 depth=2 id=3 move=0", "PlaceObject2 depth=1 id=4 move=0",
                          "RemoveObject id=3 depth=2", "RemoveObject id=4 depth=1"}));
}

TEST(SWFWriterTest, ValuesBeyondTheFieldsAreRefusedAndNothingWritten) {
    // Pen positions have at most 31 signed bits, so 2^30 is the first value too large and 2^30 - 1
    // the last that fits.
    constexpr int32_t k2p30 = int32_t(1) << 30;
    SWFWriter w;
    ASSERT_EQ(w.BeginShape(), 0);
    ASSERT_EQ(w.PutFillStyleCount(1), 0);
    ASSERT_EQ(w.PutLineStyleCount(1), 0);
    // The pen is put away from the origin so that the edges below test the distance from the pen
    // and not the target itself.
    ASSERT_EQ(w.MoveTo(10, 10), 0);
    const auto before = TagBytes(w);
    const int32_t freeBits = w.TagBuffer().freeBits;
    const uint8_t accumulator = w.TagBuffer().accumulator;
    EXPECT_EQ(w.MoveTo(k2p30, 0), kSWFErrRange);
    EXPECT_EQ(w.MoveTo(0, -k2p30 - 1), kSWFErrRange);
    // The fill index is valid but the point is not, and the whole record is refused, not just its
    // move.
    EXPECT_EQ(w.ChangeFills(1, 0, k2p30, 5), kSWFErrRange);
    EXPECT_EQ(w.ChangeFills(2, 0, 10, 10), kSWFErrRange); // no style 2
    EXPECT_EQ(w.PutShapeBounds(0, 0, k2p30, 10), kSWFErrRange);
    // An edge may cover at most 65535 twips in either direction; -65536 is refused as well.
    EXPECT_EQ(w.LineTo(10 + 65536, 10), kSWFErrRange);
    EXPECT_EQ(w.LineTo(10, 10 - 65536), kSWFErrRange);
    // The radius is multiplied by 4 to make the gradient scale, so a quarter of 2^30 already
    // reaches the limit.
    EXPECT_EQ(w.PutRadialFill(k2p30 / 4, 0, 0, 0, 0, 0, 0, 0, 0), kSWFErrRange);
    EXPECT_EQ(w.PutRadialFill(10, k2p30, 0, 0, 0, 0, 0, 0, 0), kSWFErrRange);
    EXPECT_EQ(w.PutLineStyle(70000, 0, 0, 0), kSWFErrRange);
    // A refused call must leave whole bytes, pending bits and pen as they were. Had one of the
    // refused moves or edges shifted the pen, the longest permitted edge below would be out of
    // range.
    EXPECT_EQ(TagBytes(w), before);
    EXPECT_EQ(w.TagBuffer().freeBits, freeBits);
    EXPECT_EQ(w.TagBuffer().accumulator, accumulator);
    // The largest that fit are written, and the pen follows.
    EXPECT_EQ(w.LineTo(10 + 65535, 10), 0);
    EXPECT_EQ(w.MoveTo(k2p30 - 1, 0), 0);

    OSIFile file;
    // 2^30 / 20 is 53687091 pixels, still just inside the limit; one more passes it, since
    // 53687092 * 20 = 1073741840 exceeds 2^30 = 1073741824. The refusal must come before any
    // header byte is buffered.
    EXPECT_EQ(w.WriteHeader(&file, float(k2p30 / 20) + 1, 10, 12), kSWFErrRange);
    EXPECT_EQ(w.FileBuffer().length, 0);
}

TEST(SWFWriterTest, BuffersWithoutMemoryReport257) {
    SWFWriter w;
    // With its storage released, the tag buffer has no room for the shape id, and BeginShape has
    // to report that instead of writing.
    SWFWriter::FreeBuffer(w.TagBuffer());
    EXPECT_EQ(w.BeginShape(), kOSIErrMemory);
}

} // namespace
