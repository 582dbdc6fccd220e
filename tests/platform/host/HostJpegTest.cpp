// The host JPEG codec against ImageMagick in both directions, and its refusals of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/host/HostJpeg.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/TempDir.h"

namespace {

// 268,435,456 pixels, far above the small pictures here, so that only the tests of the limit run
// into it.
constexpr int64_t kCap = int64_t(1) << 28;

// Four flat quadrants with a horizontal ramp in the lower half: smooth enough for JPEG to keep
// each colour within a few levels away from the edges.
std::vector<uint32_t> TestPicture(int w, int h) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The ramp goes from 0 at the left to 255 at the right, so the width must be at least
            // 2. With w = 64, x = 32 gives 32 * 255 / 63 = 129, and the multiplication copies that
            // level into the three channels: 0x818181. The top byte stays 0.
            uint32_t c;
            if (y < h / 2)
                c = x < w / 2 ? 0xD02010 : 0x1060C0;
            else
                c = uint32_t(x * 255 / (w - 1)) * 0x010101u;
            p[size_t(y) * size_t(w) + size_t(x)] = c;
        }
    return p;
}

std::vector<uint8_t> Encode(const std::vector<uint32_t>& p, int w, int h, int quality = 95) {
    std::vector<uint8_t> out;
    // The second w is the row stride: rows follow each other without a gap. A failure is recorded
    // but does not end the test, so the caller may get an empty stream.
    EXPECT_TRUE(HostJpegEncode(p.data(), w, h, w, quality, &out));
    return out;
}

// Largest channel difference away from the quadrant edges (JPEG rings across them).
int InteriorError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w, int h) {
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For 64 x 48 this leaves out rows 17 to 31, and in the upper half also columns 25 to
            // 39. The lower half has no vertical edge, so its columns stay in.
            if (std::abs(y - h / 2) < 8 || (y < h / 2 && std::abs(x - w / 2) < 8)) continue;
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            worst = std::max(worst, ChannelDistance(a[i], b[i]));
        }
    return worst;
}

std::vector<uint32_t> Decode(const std::vector<uint8_t>& jpeg, int w, int h) {
    // The filler has a nonzero top byte, so a pixel the decoder left alone shows up when the top
    // bytes are checked for 0.
    std::vector<uint32_t> p(size_t(w) * size_t(h), 0xDEADBEEF);
    EXPECT_EQ(HostJpegDecode(jpeg.data(), jpeg.size(), p.data(), w, h, w), HostJpegStatus::kOk);
    return p;
}

// Where a marker starts in a stream we wrote (0 when it has none).
size_t MarkerOffset(const std::vector<uint8_t>& jpeg, uint8_t marker) {
    // A plain search for the byte pair. Stopping nine bytes before the end keeps the size fields
    // of a frame header, at offsets 5 to 8, inside the stream. Adding to i instead of subtracting
    // from the size avoids wrapping round on a short stream. Offset 0 can mean "none" because a
    // JPEG begins with its own start marker.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    return 0;
}

} // namespace

TEST(HostJpeg, OurStreamsReadBackAndImageMagickAgrees) {
    const int w = 64, h = 48;
    const auto picture = TestPicture(w, h);
    const auto jpeg = Encode(picture, w, h);
    HostJpegInfo info;
    // The cap limits the number of pixels, the 65500 the length of a side.
    ASSERT_EQ(HostJpegReadInfo(jpeg.data(), jpeg.size(), kCap, 65500, &info), HostJpegStatus::kOk);
    EXPECT_EQ(info.width, w);
    EXPECT_EQ(info.height, h);
    EXPECT_EQ(info.components, 3);
    const auto back = Decode(jpeg, w, h);
    EXPECT_LE(InteriorError(picture, back, w, h), 6);
    for (uint32_t p : back)
        ASSERT_EQ(p >> 24, 0u);

    TempDir dir;
    dir.Write("ours.jpg", jpeg);
    int status = 0;
    // The picture comes back through standard output, so error text is dropped; mixed in, it would
    // spoil the PPM bytes.
    const std::string out =
        RunProgram({MagickConvert(), dir.SystemFile("ours.jpg"), "ppm:-"}, &status, ErrorOutput::kDropped);
    PpmImage theirs;
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(ReadPpm(std::vector<uint8_t>(out.begin(), out.end()), &theirs));
    ASSERT_EQ(theirs.width, w);
    ASSERT_EQ(theirs.height, h);
    // Compared with the source picture, not with our own decoding, so a mistake shared by our
    // encoder and decoder cannot hide.
    EXPECT_LE(InteriorError(picture, theirs.pixels, w, h), 6);
}

// ImageMagick writes the streams; we decode them. Grey, progressive and CMYK streams take the
// paths of the decoder that our own encoder never produces.
TEST(HostJpeg, DecodesImageMagicksStreams) {
    const int w = 64, h = 48;
    const auto picture = TestPicture(w, h);
    TempDir dir;
    dir.Write("in.ppm", WritePpm(picture.data(), w, h));
    struct Case {
        const char* name;
        const char* options;
        int components;
        bool grey;
        int tolerance;
    };
    // The component count is what the header must report; the decoder delivers 32-bit pixels for
    // 1, 3 and 4 components alike. The tolerance is the largest channel difference allowed.
    const Case cases[] = {
        {"baseline", "-quality 95", 3, false, 6},
        {"progressive", "-quality 95 -interlace Plane", 3, false, 6},
        {"grey", "-quality 95 -colorspace Gray", 1, true, 4},
        {"cmyk", "-quality 98 -colorspace CMYK", 4, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.SystemFile(std::string(c.name) + ".jpg");
        int status = 0;
        // The options stand between input and output, so they apply to the picture already read.
        // The output is not parsed here, so error text may be mixed in.
        RunProgram(Join(Join({MagickConvert(), dir.SystemFile("in.ppm")}, Words(c.options)), {file}),
                   &status, ErrorOutput::kWithOutput);
        ASSERT_EQ(status, 0);
        const auto jpeg = dir.Read(std::string(c.name) + ".jpg");
        HostJpegInfo info;
        ASSERT_EQ(HostJpegReadInfo(jpeg.data(), jpeg.size(), kCap, 65500, &info),
                  HostJpegStatus::kOk);
        EXPECT_EQ(info.components, c.components);
        const auto back = Decode(jpeg, w, h);
        // A copy, because the grey case rewrites it and the other cases need the source colours.
        auto expected = picture;
        if (c.grey) {
            // ImageMagick's grey: Rec. 709 luma of the (linear-free) channel values.
            for (uint32_t& p : expected) {
                // For 0xD02010 this is 0.2126 * 208 + 0.7152 * 32 + 0.0722 * 16 = 68.26, rounded
                // to 68, so 0x444444. The ramp keeps its levels, as the weights add up to 1.
                const double l = 0.2126 * double(p >> 16 & 0xFF) + 0.7152 * double(p >> 8 & 0xFF) +
                                 0.0722 * double(p & 0xFF);
                p = uint32_t(l + 0.5) * 0x010101u;
            }
        }
        EXPECT_LE(InteriorError(expected, back, w, h), c.tolerance);
    }
}

TEST(HostJpeg, RefusesBadInputWithoutTouchingThePixels) {
    const int w = 32, h = 16;
    const auto jpeg = Encode(TestPicture(w, h), w, h);
    // Marker, segment length and sample precision take five bytes before the height. A missing
    // marker would give 0 + 5, which is why the check below asks for more than 5.
    const size_t sof = MarkerOffset(jpeg, 0xC0) + 5; // the height and width fields
    const size_t sos = MarkerOffset(jpeg, 0xDA);
    ASSERT_GT(sof, 5u);
    ASSERT_NE(sos, 0u);
    auto huge = jpeg; // 65000 x 65000: the pixel count passes 32 bits
    // 0xFDE8 is 65000, high byte first, written to height and width. That makes 4,225,000,000
    // pixels, beyond a signed 32-bit count, while each side stays under 65500: the pixel cap has
    // to refuse it.
    huge[sof] = huge[sof + 2] = 0xFD;
    huge[sof + 1] = huge[sof + 3] = 0xE8;
    const std::vector<uint8_t> truncatedHeader(jpeg.begin(), jpeg.begin() + 40);
    // The scan header of a three-component stream takes 14 bytes with its marker, so about six
    // bytes of picture data remain. The header reads well and only decoding can notice the cut.
    const std::vector<uint8_t> truncatedData(jpeg.begin(), jpeg.begin() + ptrdiff_t(sos) + 20);
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t maxPixels;
        HostJpegStatus info;
        HostJpegStatus decode;
    };
    // The cap of 511 is one less than 32 * 16 and concerns only the reading of the header;
    // decoding takes no cap and succeeds. The huge header fails in decoding because its size
    // differs from the buffer's.
    const Case cases[] = {
        {"empty", {}, kCap, HostJpegStatus::kNotJpeg, HostJpegStatus::kNotJpeg},
        {"png", png, kCap, HostJpegStatus::kNotJpeg, HostJpegStatus::kNotJpeg},
        {"cut in the header", truncatedHeader, kCap, HostJpegStatus::kDamaged,
         HostJpegStatus::kDamaged},
        {"cut in the data", truncatedData, kCap, HostJpegStatus::kOk, HostJpegStatus::kDamaged},
        {"over the caller's cap", jpeg, int64_t(w) * h - 1, HostJpegStatus::kTooLarge,
         HostJpegStatus::kOk},
        {"65000 squared", huge, kCap, HostJpegStatus::kTooLarge, HostJpegStatus::kDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostJpegInfo info;
        EXPECT_EQ(HostJpegReadInfo(c.bytes.data(), c.bytes.size(), c.maxPixels, 65500, &info),
                  c.info);
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0x12345678);
        EXPECT_EQ(HostJpegDecode(c.bytes.data(), c.bytes.size(), pixels.data(), w, h, w), c.decode);
    }
    // A buffer of another size than the header's is refused before a pixel is written.
    std::vector<uint32_t> small(size_t(w) * size_t(h - 1), 0x12345678);
    // One row fewer than the header says: 15 instead of 16.
    EXPECT_EQ(HostJpegDecode(jpeg.data(), jpeg.size(), small.data(), w, h - 1, w),
              HostJpegStatus::kDamaged);
    EXPECT_TRUE(
        std::all_of(small.begin(), small.end(), [](uint32_t p) { return p == 0x12345678; }));
    HostJpegInfo info;
    // 512 pixels are well under the cap, so it is the side limit of 31 against a width of 32 that
    // refuses.
    EXPECT_EQ(HostJpegReadInfo(jpeg.data(), jpeg.size(), kCap, w - 1, &info),
              HostJpegStatus::kTooLarge);
    std::vector<uint8_t> out;
    // Quality 0 is refused with a valid size, then width 0 with a valid quality, so each argument
    // is tested alone.
    EXPECT_FALSE(HostJpegEncode(small.data(), w, h, w, 0, &out));
    EXPECT_FALSE(HostJpegEncode(small.data(), 0, h, w, 90, &out));
}
