// The PNG exporter brantel, loaded from the program folder: the bytes of the smallest file,
// the stored blocks of one-row and wide images walked by the test, and every file it writes
// checked by pngcheck and read back by ImageMagick and Pillow to the exact RGBA.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fixtures/Magick.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/plugins/images/ImageFiles.h"

using namespace imagetest;

namespace {

// pngcheck -v accepts the file (it must be installed).
void ExpectPngcheckAccepts(const std::string& path) {
    int status = -1;
    const std::string out =
        RunProgram({"pngcheck", "-v", SystemPath(path)}, &status, ErrorOutput::kWithOutput);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
}

// ImageMagick's count of pixels that differ from the image written as raw RGBA.
std::string MagickDifference(const TempDir& dir, const std::string& name, const HostImage& image) {
    magick::Pixels p{image.width, image.height, image.Packed()};
    magick::WriteRgba(dir, "source.rgba", p);
    int status = -1;
    const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
    return RunProgram({"/usr/bin/compare", "-metric", "AE", dir.SystemFile(name), "-size", size, "-depth",
                       "8", "rgba:" + dir.SystemFile("source.rgba"), "null:"},
                      &status, ErrorOutput::kWithOutput);
}

// Pillow's RGBA of the file as host words; empty when it could not read it.
std::vector<uint32_t> PillowRgba(const TempDir& dir, const std::string& name) {
    int status = -1;
    RunProgram({"/usr/bin/python3", "-c",
                "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                "assert im.mode == 'RGBA', im.mode; open(sys.argv[2], 'wb').write(im.tobytes())",
                dir.SystemFile(name), dir.SystemFile("pil.rgba")},
               &status);
    return status == 0 ? magick::FromRgba(dir.Read("pil.rgba")) : std::vector<uint32_t>{};
}

// The stored blocks of the IDAT data: each block's final bit and length; the data joined.
struct Blocks {
    std::vector<int> finals;
    std::vector<int> lengths;
    std::vector<uint8_t> data;
};
Blocks WalkBlocks(const std::vector<uint8_t>& file) {
    Blocks b;
    const size_t idat = 33, length = BigEndian32(file, idat);
    size_t at = idat + 8 + 2, end = idat + 8 + length - 4;
    while (at < end) {
        const int len = file[at + 1] | file[at + 2] << 8, nlen = file[at + 3] | file[at + 4] << 8;
        EXPECT_EQ(len ^ 0xFFFF, nlen);
        b.finals.push_back(file[at]);
        b.lengths.push_back(len);
        b.data.insert(b.data.end(), file.begin() + long(at + 5), file.begin() + long(at + 5 + len));
        at += 5 + size_t(len);
    }
    EXPECT_EQ(at, end);
    return b;
}

// The scan lines an image gives: filter byte 0, then red, green, blue, alpha.
std::vector<uint8_t> ScanLines(const HostImage& image) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < image.height; ++y) {
        out.push_back(0);
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.stride + x];
            out.insert(out.end(),
                       {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
    }
    return out;
}

TEST(PngExportTest, TheOpaqueRedPixelIsSeventyThreeBytes) {
    TempDir dir;
    // An older, longer file of the same name is replaced whole.
    dir.Write("red.png", std::vector<uint8_t>(500, 0x77));
    ASSERT_EQ(Export("brantel", dir.File("red.png"), Image(1, 1, {0xFFFF0000u})), 0);
    const std::vector<uint8_t> f = dir.Read("red.png");
    ASSERT_EQ(f.size(), 73u);
    EXPECT_EQ(Slice(f, 0, 8), (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(BigEndian32(f, 33), 16u);
    EXPECT_EQ(Slice(f, 41, 16),
              (std::vector<uint8_t>{0x08, 0x1D, 0x01, 0x05, 0x00, 0xFA, 0xFF, 0x00, 0xFF, 0x00,
                                    0x00, 0xFF, 0x05, 0x00, 0x01, 0xFF}));
    ExpectPngcheckAccepts(dir.File("red.png"));
}

// One row: one final block. 16383 wide: the widest line of one block. 20000 and 32767 wide:
// each line split, the final bit on the very last block only; the stream is the scan lines.
TEST(PngExportTest, BlocksPerLineAndTheFinalBit) {
    QV_REQUIRE_MAGICK();
    struct Case {
        int32_t width, height;
        std::vector<int> lengths; // of the blocks of one line
    } cases[] = {
        {5, 1, {21}},
        {16383, 2, {65533}},
        {20000, 2, {65535, 14466}},
        {32767, 2, {65535, 65534}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TempDir dir;
        const HostImage image =
            Image(c.width, c.height, RandomPixels(size_t(c.width) * c.height, uint32_t(c.width)));
        ASSERT_EQ(Export("brantel", dir.File("wide.png"), image), 0);
        const std::vector<uint8_t> f = dir.Read("wide.png");
        const Blocks b = WalkBlocks(f);
        std::vector<int> lengths, finals;
        for (int32_t y = 0; y < c.height; ++y)
            lengths.insert(lengths.end(), c.lengths.begin(), c.lengths.end());
        finals.assign(lengths.size(), 0);
        finals.back() = 1;
        EXPECT_EQ(b.lengths, lengths);
        EXPECT_EQ(b.finals, finals);
        EXPECT_TRUE(b.data == ScanLines(image));
        EXPECT_EQ(f.size(), 57 + BigEndian32(f, 33));
        ExpectPngcheckAccepts(dir.File("wide.png"));
        // ImageMagick's policy refuses images wider than 16000 pixels; Pillow reads them all.
        if (c.width <= 16000) {
            EXPECT_EQ(MagickDifference(dir, "wide.png", image), "0");
        }
        EXPECT_EQ(PillowRgba(dir, "wide.png"), image.Packed());
    }
}

// Every alpha, a transparent pixel's colour kept, and a stride whose extra pixels never reach
// the file: ImageMagick reads the exact RGBA.
TEST(PngExportTest, ImageMagickReadsTheExactPixels) {
    QV_REQUIRE_MAGICK();
    TempDir dir;
    std::vector<uint32_t> pixels = RandomPixels(37 * 23, 7);
    pixels[0] = 0x00112233u;
    const HostImage image = Image(37, 23, pixels, 41);
    ASSERT_EQ(Export("brantel", dir.File("any.png"), image), 0);
    const std::vector<uint8_t> f = dir.Read("any.png");
    EXPECT_EQ(Slice(f, 41 + 2 + 5 + 1, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x00}));
    ExpectPngcheckAccepts(dir.File("any.png"));
    EXPECT_EQ(MagickDifference(dir, "any.png", image), "0");
    const magick::Pixels read = magick::Decode(dir, "any.png");
    EXPECT_EQ(read.argb, image.Packed()) << "transparent colours kept too";
}

TEST(PngExportTest, BuffersRefusedOrGivenBack) {
    TempDir dir;
    const HostImage image = Image(3, 3, RandomPixels(9, 3));
    for (int n : {1, 2}) {
        PlugInTestHost host;
        host.failAllocAt = n;
        EXPECT_EQ(Export("brantel", dir.File("no.png"), image, &host), 1) << n;
        EXPECT_EQ(host.Outstanding(), 0u) << n;
        EXPECT_FALSE(std::filesystem::exists(dir.SystemFile("no.png"))) << n;
    }
    PlugInTestHost host;
    EXPECT_EQ(Export("brantel", dir.File("yes.png"), image, &host), 0);
    EXPECT_EQ(host.allocRequests, 2);
    EXPECT_EQ(host.Outstanding(), 0u);
}

} // namespace
