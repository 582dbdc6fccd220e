// The picture reader against ImageMagick: fixtures that convert writes in every format and
// layout the reader takes, read pixel for pixel as convert itself decodes them; damaged,
// truncated and oversized files as a table, each giving its status and never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "buildtools/rescomp/ResPict.h"
#include "platform/host/Host.h"
#include "platform/image/OSIPictureReader.h"
#include "tests/fixtures/Magick.h"
#include "tests/fixtures/TempDir.h"

namespace {

// 37 x 23: colour ramps with a few exact greys, a transparent corner and partial alpha.
magick::Pixels Source() {
    // The fields are width, height and the pixels; argb starts empty and is filled below.
    magick::Pixels p{37, 23, {}};
    // Rows run from the top and each row from the left, so argb comes out in the order that Argb
    // gives for a read image and the two can be compared index by index.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Opaque unless one of two exceptions holds: the 5 x 4 corner is fully transparent,
            // and row 10 runs from alpha 0 at x = 0 to 252 at x = 36, which shows up a reader that
            // treats alpha as on or off.
            uint32_t a = 255;
            if (x < 5 && y < 4)
                a = 0;
            else if (y == 10)
                a = uint32_t(x * 7);
            // Red reaches 36 * 7 = 252 and green 22 * 11 = 242, so both fit a byte. Blue would
            // reach 792 and spill into green and red, hence the modulo: 792 becomes 24. At x = 11,
            // y = 7 all three channels are 77, one of the greys.
            const uint32_t r = uint32_t(x * 7), g = uint32_t(y * 11), b = uint32_t((x * y) % 256);
            p.argb.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return p;
}

// Flattens an image in the row order of magick::Pixels::argb. It goes through Row, so it assumes
// nothing about how rows lie in memory.
std::vector<uint32_t> Argb(const OSIImage& image) {
    std::vector<uint32_t> v;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            v.push_back(image.Row(y)[x]);
    return v;
}

class PictureReaderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the raw source is written again into that
    // test's own folder. Make depends on it.
    void SetUp() override {
        QV_REQUIRE_MAGICK();
        magick::WriteRgba(dir_, "source.rgba", Source());
    }
    // convert the source with the options into "FORMAT:name" of the folder.
    void Make(const std::string& options, const std::string& target) {
        // The prefix stays in front and the name becomes a path in the folder: PNG32:rgba.png
        // splits after the colon into PNG32: and rgba.png. Without a colon, npos + 1 wraps to 0,
        // so the prefix is empty and the whole target is the name.
        const size_t colon = target.find(':');
        const std::string out = target.substr(0, colon + 1) + dir_.SystemFile(target.substr(colon + 1));
        // Raw RGBA has no header, so size and depth must stand before the input. The case's
        // options follow the input and so act on the loaded picture, and the output comes last. A
        // failed ASSERT returns from Make alone; the calling test runs on and fails at its next
        // use of the file.
        ASSERT_TRUE(magick::Run(Join(Join({"-size", "37x23", "-depth", "8",
                                           "rgba:" + dir_.SystemFile("source.rgba")},
                                          Words(options)),
                                     {out})))
            << options << " " << target;
    }
    // Hands the reader the file's bytes from memory, without its name, so the format has to be
    // told from the content. The default cap leaves just the reader's own largest pixel count in
    // force.
    OSIErr Read(const std::string& name, std::unique_ptr<OSIImage>* image,
                int64_t cap = OSIImage::kMaxPixels) {
        const std::vector<uint8_t> bytes = dir_.Read(name);
        return OSIReadPicture(bytes.data(), bytes.size(), image, cap);
    }
    // Holds everything a test writes, so tests can use the same file names without meeting each
    // other's files.
    TempDir dir_;
};

// One picture to convert and the format that must be recognised in it. The options are split into
// words by Make.
struct Case {
    const char* options;
    const char* file; // the format prefix tells convert what to write
    OSIPictureFormat format;
};

TEST_F(PictureReaderTest, EveryFormatReadsAsImageMagickDecodesIt) {
    // The rows vary how the pixels are stored: palette, grey, 16 bits, interlacing, tiles, byte
    // order, compression and row direction. A new row needs a file name of its own and a size of
    // 37 x 23, which the loop checks.
    const Case cases[] = {
        {"", "PNG32:rgba.png", OSIPictureFormat::kPng},
        {"-alpha off", "PNG24:rgb.png", OSIPictureFormat::kPng},
        {"", "PNG8:palette.png", OSIPictureFormat::kPng},
        {"-colorspace Gray", "PNG:grey.png", OSIPictureFormat::kPng},
        {"-depth 16", "PNG64:deep.png", OSIPictureFormat::kPng},
        {"-interlace PNG", "PNG32:interlaced.png", OSIPictureFormat::kPng},
        {"-compress none", "TIFF:rgba.tif", OSIPictureFormat::kTiff},
        {"-alpha off -compress lzw", "TIFF:rgb-lzw.tif", OSIPictureFormat::kTiff},
        {"-alpha off -compress zip -endian MSB", "TIFF:rgb-zip-mm.tif", OSIPictureFormat::kTiff},
        {"-colorspace Gray -alpha off", "TIFF:grey.tif", OSIPictureFormat::kTiff},
        {"-alpha off -type Palette", "TIFF:palette.tif", OSIPictureFormat::kTiff},
        {"-alpha off -depth 16", "TIFF:deep.tif", OSIPictureFormat::kTiff},
        {"-alpha off -define tiff:tile-geometry=16x16", "TIFF:tiled.tif", OSIPictureFormat::kTiff},
        {"", "GIF:still.gif", OSIPictureFormat::kGif},
        {"-interlace GIF", "GIF:interlaced.gif", OSIPictureFormat::kGif},
        {"-alpha off", "BMP3:rgb.bmp", OSIPictureFormat::kBmp},
        {"", "BMP:rgba.bmp", OSIPictureFormat::kBmp},
        {"-alpha off", "BMP2:core.bmp", OSIPictureFormat::kBmp},
        {"-alpha off -type Palette", "BMP3:palette.bmp", OSIPictureFormat::kBmp},
        {"-alpha off -colors 16 -type Palette", "BMP3:palette4.bmp", OSIPictureFormat::kBmp},
        {"-alpha off -type Palette -compress RLE", "BMP3:rle8.bmp", OSIPictureFormat::kBmp},
        {"-alpha off -monochrome", "BMP3:mono.bmp", OSIPictureFormat::kBmp},
        {"", "TGA:rgba.tga", OSIPictureFormat::kTga},
        {"-alpha off -compress RLE", "TGA:rgb-rle.tga", OSIPictureFormat::kTga},
        {"-orient TopLeft", "TGA:top-down.tga", OSIPictureFormat::kTga},
        {"-alpha off -colorspace Gray", "TGA:grey.tga", OSIPictureFormat::kTga},
        {"-alpha off -type Palette", "TGA:palette.tga", OSIPictureFormat::kTga},
        {"-alpha off -quality 90", "JPEG:photo.jpg", OSIPictureFormat::kJpeg},
        {"-alpha off -colorspace Gray -quality 90", "JPEG:grey.jpg", OSIPictureFormat::kJpeg},
    };
    for (const Case& c : cases) {
        // Adds the file to each failure message of this round, as the checks below are the same
        // for all rows.
        SCOPED_TRACE(c.file);
        const std::string file = c.file;
        const std::string name = file.substr(file.find(':') + 1);
        Make(c.options, c.file);
        const std::vector<uint8_t> bytes = dir_.Read(name);
        // Detection is checked apart from reading, so a wrong format shows as such and not just as
        // a failed read.
        EXPECT_EQ(OSIPictureFormatOf(bytes.data(), bytes.size()), c.format);
        // The reference is the written file decoded again, not Source(): palettes, grey, dropped
        // alpha and JPEG change the pixels, and both sides must start from that changed picture.
        const magick::Pixels expected = magick::Decode(dir_, name);
        // Makes sure that the reference itself was decoded before it is used to judge the reader.
        ASSERT_EQ(expected.width, 37);
        std::unique_ptr<OSIImage> image;
        // These are ASSERTs because the lines below dereference the image and compare by size.
        ASSERT_EQ(Read(name, &image), kOSINoErr);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->Width(), 37);
        ASSERT_EQ(image->Height(), 23);
        EXPECT_EQ(magick::CountDiffering(Argb(*image), expected.argb), 0);
    }
}

// Our PICT has no outside writer: the resource compiler encodes ImageMagick's PNG of the
// source, and the reader must give back the PNG's pixels.
TEST_F(PictureReaderTest, PictFromTheResourceCompilerReadsAsItsPng) {
    // PNG32 keeps eight bits for each of the four channels, so partial alpha reaches the PICT too.
    Make("", "PNG32:pict-source.png");
    const std::vector<uint8_t> png = dir_.Read("pict-source.png");
    // The compiler takes the bytes of a PNG and returns those of a PICT, which then goes through
    // the same Read as the other formats.
    dir_.Write("picture.pict", rescomp::CompilePict(png));
    std::unique_ptr<OSIImage> image;
    ASSERT_EQ(Read("picture.pict", &image), kOSINoErr);
    // Compared with ImageMagick's view of the PNG, so the check covers the encoding and the
    // reading in one go.
    EXPECT_EQ(magick::CountDiffering(Argb(*image), magick::Decode(dir_, "pict-source.png").argb),
              0);
    // And from a file by its path.
    std::unique_ptr<OSIImage> fromFile;
    // The path variant must succeed on the same file and, as checked next, give the same pixels as
    // the read from memory.
    ASSERT_EQ(OSIReadPictureFile(OSIString(dir_.File("picture.pict").c_str()), &fromFile),
              kOSINoErr);
    EXPECT_EQ(Argb(*fromFile), Argb(*image));
}

// convert writes no 4-bit run-length BMP: one by hand, 5 x 2, bottom row first. Bottom: a run of
// four alternating 1 and 2, a run of one 7; top: five literal indexes 3 to 7, padded to a word.
TEST_F(PictureReaderTest, FourBitRunLengthBmpByHand) {
    // The pixel data starts at 118: these 14 bytes, ten 32-bit header words (40 bytes) and sixteen
    // palette entries (64 bytes). Adding a word or an entry moves the data, and this offset must
    // follow.
    std::vector<uint8_t> b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0};
    // BMP numbers are little-endian, so the lowest byte goes first.
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    // The header's own size, then width 5 and height 2. 0x00040001 packs two 16-bit fields, one
    // plane in the low half and 4 bits per pixel in the high half. The 2 after it selects 4-bit
    // run-length coding, and 16 is the number of colours.
    for (uint32_t v : {40u, 5u, 2u, 0x00040001u, 2u, 0u, 0u, 0u, 16u, 0u})
        u32(v);
    // Red and blue differ for every index but 0, so swapped channels or a wrong index change the
    // pixel. The largest red is 15 * 16 = 240, which still fits its byte.
    for (uint32_t i = 0; i < 16; ++i)
        u32(i * 16 << 16 | i); // index i: red 16 i, blue i
    // A zero count is an escape: 0 0 ends the bottom row, 0 5 opens the five literals and 0 1 ends
    // the picture. Five 4-bit indexes take three bytes, so one zero byte pads them to an even
    // number.
    for (uint8_t v : {4, 0x12, 1, 0x70, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1})
        b.push_back(v);
    std::unique_ptr<OSIImage> image;
    ASSERT_EQ(OSIReadPicture(b.data(), b.size(), &image), kOSINoErr);
    // Row 0 of the image is the top row although the file stores the bottom row first.
    const int top[5] = {3, 4, 5, 6, 7}, bottom[5] = {1, 2, 1, 2, 7};
    for (int x = 0; x < 5; ++x) {
        // The palette has no alpha, so pixels must come out opaque: index 7 gives 0xFF700007.
        EXPECT_EQ(image->Row(0)[x], 0xFF000000u | uint32_t(top[x]) * 16 << 16 | uint32_t(top[x]));
        EXPECT_EQ(image->Row(1)[x],
                  0xFF000000u | uint32_t(bottom[x]) * 16 << 16 | uint32_t(bottom[x]));
    }
}

TEST_F(PictureReaderTest, DamagedTruncatedAndOversizedFilesGiveAStatus) {
    // One intact file per format, all from the same source, as raw material for the damage below.
    for (const char* f :
         {"PNG32:a.png", "TIFF:a.tif", "GIF:a.gif", "BMP:a.bmp", "TGA:a.tga", "JPEG:a.jpg"})
        Make("", f);
    Make("", "PNG32:p.png");
    dir_.Write("a.pict", rescomp::CompilePict(dir_.Read("p.png")));
    // A side past the largest the reader takes (convert's policy refuses to write one): a PNG
    // from the host layer's writer, and convert's TIFF with its image length raised.
    HostPixels wide;
    // Just 40000 pixels in all, so it is the length of the side and not the pixel count that gets
    // this picture refused.
    wide.Resize(40000, 1);
    ASSERT_TRUE(HostWritePng(wide, dir_.File("wide.png")));
    Make("-alpha off -compress none", "TIFF:tall.tif");

    auto bytes = [&](const std::string& name) { return dir_.Read(name); };
    // The min keeps resize from growing a file shorter than the cut, which would pad it with zeros
    // instead of truncating it.
    auto cut = [&](const std::string& name, size_t keep) {
        std::vector<uint8_t> b = bytes(name);
        b.resize(std::min(keep, b.size()));
        return b;
    };
    auto half = [&](const std::string& name) { return cut(name, bytes(name).size() / 2); };
    // The TIFF with its image length (tag 257) set to 40000: convert writes little-endian.
    auto tall = [&]() {
        std::vector<uint8_t> b = bytes("tall.tif");
        // Reads a little-endian 16-bit number.
        const auto u16 = [&](size_t at) { return size_t(b[at] | b[at + 1] << 8); };
        // Bytes 4 to 7 of a TIFF hold the offset of its first directory, put together here from
        // two halves.
        const size_t ifd = u16(4) | u16(6) << 16;
        // The directory starts with a 16-bit entry count, followed by entries of 12 bytes. If the
        // tag were not among them, the file would stay intact and its row in the table would fail.
        for (size_t i = 0, n = u16(ifd); i < n; ++i) {
            const size_t entry = ifd + 2 + i * 12;
            if (u16(entry) != 257) continue;
            const uint32_t v = 40000;
            // An entry's value lies 8 bytes in. 40000 is 0x9C40, so the bytes are 40 9C 00 00,
            // which reads the same whether the entry holds a 16-bit or a 32-bit value.
            for (int k = 0; k < 4; ++k)
                b[entry + 8 + size_t(k)] = uint8_t(v >> (8 * k));
        }
        return b;
    };
    // Little-endian 16 and 32-bit fields patched into a file.
    auto patch = [&](const std::string& name,
                     std::initializer_list<std::pair<size_t, uint32_t>> fields, int width) {
        // Works on a fresh copy, so patches do not add up. Offsets are not checked and must lie
        // inside the file. PICT fields are big-endian, so 32767 (0x7FFF) is passed as 0xFF7F to
        // land as 7F FF.
        std::vector<uint8_t> b = bytes(name);
        for (auto [at, v] : fields)
            for (int i = 0; i < width; ++i)
                b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    struct Damaged {
        const char* what;
        std::vector<uint8_t> data;
        OSIErr status;
    };
    // kOSIErrMemory is expected where the announced size itself is refused, kOSIErrOpen where the
    // content cannot be read. The BMP of 30000 x 30000 shows the border: its size is accepted, but
    // the data for 37 x 23 pixels falls short. TGA and PICT with huge frames also give
    // kOSIErrOpen.
    const std::vector<Damaged> table = {
        {"empty", {}, kOSIErrOpen},
        {"not a picture", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, kOSIErrOpen},
        {"png signature only", cut("a.png", 8), kOSIErrOpen},
        {"png half", half("a.png"), kOSIErrOpen},
        {"png 40000 wide", bytes("wide.png"), kOSIErrMemory},
        {"tiff header only", cut("a.tif", 8), kOSIErrOpen},
        {"tiff half", half("a.tif"), kOSIErrOpen},
        {"tiff 40000 high", tall(), kOSIErrMemory},
        {"gif signature only", cut("a.gif", 6), kOSIErrOpen},
        {"gif half", half("a.gif"), kOSIErrOpen},
        {"gif screen 65535 x 65535", patch("a.gif", {{6, 65535}, {8, 65535}}, 2), kOSIErrMemory},
        {"bmp file header only", cut("a.bmp", 14), kOSIErrOpen},
        {"bmp half", half("a.bmp"), kOSIErrOpen},
        {"bmp 60000 x 60000", patch("a.bmp", {{18, 60000}, {22, 60000}}, 4), kOSIErrMemory},
        {"bmp 30000 x 30000 with 37 x 23 of data", patch("a.bmp", {{18, 30000}, {22, 30000}}, 4),
         kOSIErrOpen},
        {"bmp width 0", patch("a.bmp", {{18, 0}}, 4), kOSIErrOpen},
        {"bmp height -2^31", patch("a.bmp", {{22, 0x80000000u}}, 4), kOSIErrMemory},
        {"bmp 7 bits", patch("a.bmp", {{28, 7}}, 2), kOSIErrOpen},
        {"tga half", half("a.tga"), kOSIErrOpen},
        {"tga 65535 x 65535", patch("a.tga", {{12, 65535}, {14, 65535}}, 2), kOSIErrOpen},
        {"jpeg half", half("a.jpg"), kOSIErrOpen},
        {"jpeg markers only", cut("a.jpg", 20), kOSIErrOpen},
        {"pict header only", cut("a.pict", 41), kOSIErrOpen},
        {"pict half", half("a.pict"), kOSIErrOpen},
        {"pict frame 32767 x 32767", patch("a.pict", {{14, 0xFF7F}, {16, 0xFF7F}}, 2), kOSIErrOpen},
    };
    for (const Damaged& d : table) {
        SCOPED_TRACE(d.what);
        std::unique_ptr<OSIImage> image;
        // For the empty row the size is 0 and the data pointer may be null.
        EXPECT_EQ(OSIReadPicture(d.data.data(), d.data.size(), &image), d.status);
        // A failed read must leave the caller without an image, not with a partly filled one.
        EXPECT_FALSE(image);
    }
}

TEST_F(PictureReaderTest, TheCallersPixelCapRefusesBeforeReading) {
    // PNG, GIF and BMP each announce their size in the header, which lets a reader refuse before
    // it decodes pixels.
    Make("", "PNG32:cap.png");
    Make("", "GIF:cap.gif");
    Make("", "BMP:cap.bmp");
    for (const char* name : {"cap.png", "cap.gif", "cap.bmp"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<OSIImage> image;
        // The picture has 37 * 23 = 851 pixels. A cap of 850 refuses it and a cap of 851 takes it,
        // so the cap is inclusive.
        EXPECT_EQ(Read(name, &image, 37 * 23 - 1), kOSIErrMemory);
        EXPECT_FALSE(image);
        EXPECT_EQ(Read(name, &image, 37 * 23), kOSINoErr);
        EXPECT_TRUE(image);
    }
    std::unique_ptr<OSIImage> image;
    // A path that cannot be read as a file gives the same status as a damaged picture.
    EXPECT_EQ(OSIReadPictureFile(OSIString(dir_.File("missing.png").c_str()), &image), kOSIErrOpen);
    EXPECT_EQ(OSIReadPictureFile(OSIString(dir_.Path().c_str()), &image), kOSIErrOpen); // a folder
}

// The picture fuzz target's seeds: every file of the corpus is listed here with what the reader
// must give for it: its format and size, and pixels as ImageMagick decodes them where convert
// reads the file (it refuses our PICT and calls the hand-made 4-bit run-length BMP short).
// Inputs kept because they once broke a reader are named by their fault and must give the
// status listed.
TEST_F(PictureReaderTest, FuzzSeedsReadAsListed) {
    // Format is checked for each seed; size and pixels just for those that must read without
    // error.
    struct Seed {
        const char* name;
        OSIErr status;
        OSIPictureFormat format;
        int width, height;
        bool magick; // compare with ImageMagick's decoding
    };
    // Keep the rows in byte order of their names, where '-' sorts before '.' and '.' before
    // digits. The list is compared as it stands with the sorted folder.
    const Seed seeds[] = {
        {"anim.gif", kOSINoErr, OSIPictureFormat::kGif, 8, 6, true},
        {"palette-interlaced.png", kOSINoErr, OSIPictureFormat::kPng, 8, 6, true},
        {"palette.tga", kOSINoErr, OSIPictureFormat::kTga, 8, 6, true},
        {"palette.tif", kOSINoErr, OSIPictureFormat::kTiff, 8, 6, true},
        {"palette4.bmp", kOSINoErr, OSIPictureFormat::kBmp, 8, 6, true},
        {"quickdraw-palette.pct", kOSINoErr, OSIPictureFormat::kQuickDrawPict, 9, 4, true},
        {"quickdraw-rgb.pct", kOSINoErr, OSIPictureFormat::kQuickDrawPict, 9, 5, true},
        {"quickdraw-wide-rows.pct", kOSINoErr, OSIPictureFormat::kQuickDrawPict, 70, 3, true},
        {"rgb-lzw.tif", kOSINoErr, OSIPictureFormat::kTiff, 8, 6, true},
        {"rgb.jpg", kOSINoErr, OSIPictureFormat::kJpeg, 8, 6, true},
        {"rgb16.tga", kOSINoErr, OSIPictureFormat::kTga, 8, 6, true},
        {"rgba.bmp", kOSINoErr, OSIPictureFormat::kBmp, 8, 6, true},
        {"rgba.png", kOSINoErr, OSIPictureFormat::kPng, 8, 6, true},
        {"rle.tga", kOSINoErr, OSIPictureFormat::kTga, 8, 6, true},
        {"rle4.bmp", kOSINoErr, OSIPictureFormat::kBmp, 5, 2, false},
        {"rle8.bmp", kOSINoErr, OSIPictureFormat::kBmp, 8, 6, true},
        {"tiled16.tif", kOSINoErr, OSIPictureFormat::kTiff, 8, 6, true},
        {"tiny.pict", kOSINoErr, OSIPictureFormat::kPict, 2, 2, false},
    };
    const std::string corpus = SourceDir() + "/fuzz/corpus/picture";
    std::vector<std::string> listed, present;
    for (const Seed& s : seeds)
        listed.push_back(s.name);
    // The order of a directory iterator is unspecified, hence the sort below.
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        present.push_back(entry.path().filename().string());
    std::sort(present.begin(), present.end());
    // Comparing whole vectors catches a file without a row as well as a row without a file.
    EXPECT_EQ(present, listed) << "every seed is listed, every listed seed is there";
    for (const Seed& s : seeds) {
        SCOPED_TRACE(s.name);
        std::ifstream in(corpus + "/" + s.name, std::ios::binary);
        // A default-made iterator, the {}, marks the end of the stream, so this reads the whole
        // file.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // A file that did not open gives no bytes and stops the test here.
        ASSERT_FALSE(bytes.empty());
        EXPECT_LE(bytes.size(), 4096u); // the fuzz run's input limit
        EXPECT_EQ(OSIPictureFormatOf(bytes.data(), bytes.size()), s.format);
        std::unique_ptr<OSIImage> image;
        // The cap is 1048576 pixels, far above the largest seed, 70 x 3 = 210.
        ASSERT_EQ(OSIReadPicture(bytes.data(), bytes.size(), &image, int64_t(1) << 20), s.status);
        // A listed failure must leave no image, so there is no size or pixel to check.
        if (s.status != kOSINoErr) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), s.width);
        EXPECT_EQ(image->Height(), s.height);
        if (!s.magick) continue;
        // Decode looks for files in the test's folder, so the seed is copied there and the corpus
        // stays untouched.
        dir_.Write(s.name, bytes);
        const magick::Pixels expected = magick::Decode(dir_, s.name);
        // Both sizes must agree before pixels are compared by index.
        ASSERT_EQ(expected.width, s.width);
        ASSERT_EQ(expected.height, s.height);
        EXPECT_EQ(magick::CountDiffering(Argb(*image), expected.argb), 0);
    }
}

} // namespace
