// The TIFF exporter nivrel, loaded from the program folder: the fixed layout of a 1 x 1 file,
// libtiff's own tools reading every file without a warning and taking the fourth sample for
// straight alpha, and ImageMagick and Pillow reading the exact RGBA.
#include <gtest/gtest.h>

#include "tests/fixtures/Magick.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/plugins/images/ImageFiles.h"

using namespace imagetest;

namespace {

uint16_t Short(const std::vector<uint8_t>& b, size_t at, bool big) {
    return big ? uint16_t(b[at] << 8 | b[at + 1]) : uint16_t(b[at] | b[at + 1] << 8);
}
uint32_t Long(const std::vector<uint8_t>& b, size_t at, bool big) {
    return big ? BigEndian32(b, at)
               : uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                     uint32_t(b[at + 3]) << 24;
}

// The first strip's first four bytes of a TIFF file of either byte order, read without libtiff.
std::vector<uint8_t> FirstStripBytes(const std::vector<uint8_t>& f) {
    const bool big = f.at(0) == 'M';
    const uint32_t ifd = Long(f, 4, big);
    for (uint16_t i = 0, n = Short(f, ifd, big); i < n; ++i) {
        const size_t e = ifd + 2 + 12 * size_t(i);
        if (Short(f, e, big) != 273) continue;
        const uint32_t offset =
            Short(f, e + 2, big) == 3 ? Short(f, e + 8, big) : Long(f, e + 8, big);
        return Slice(f, offset, 4);
    }
    return {};
}

// tiffinfo's report; its warnings go to standard error, which is kept apart.
std::string TiffInfo(const std::string& path, std::string* warnings) {
    ProgramRun run = RunProgramApart({"tiffinfo", SystemPath(path)});
    *warnings = std::move(run.errors);
    return std::move(run.output);
}

TEST(TiffExportTest, TheOnePixelFileAndWhatLibtiffMakesOfIt) {
    TempDir dir;
    dir.Write("one.tif", std::vector<uint8_t>(400, 0x77));
    ASSERT_EQ(Export("nivrel", dir.File("one.tif"), Image(1, 1, {0x80FF0000u})), 0);
    const std::vector<uint8_t> f = dir.Read("one.tif");
    ASSERT_EQ(f.size(), 198u);
    EXPECT_EQ(Slice(f, 0, 10), (std::vector<uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 13}));
    EXPECT_EQ(Slice(f, 194, 4), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x80}));
    // Tags in ascending order, the last one ExtraSamples = 2, then no further directory.
    for (int i = 1; i < 13; ++i)
        EXPECT_LT(Short(f, 10 + 12 * size_t(i - 1), true), Short(f, 10 + 12 * size_t(i), true));
    EXPECT_EQ(Slice(f, 154, 16),
              (std::vector<uint8_t>{0x01, 0x52, 0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0}));

    std::string warnings;
    const std::string info = TiffInfo(dir.File("one.tif"), &warnings);
    EXPECT_EQ(warnings, "");
    EXPECT_NE(info.find("Samples/Pixel: 4"), std::string::npos) << info;
    EXPECT_NE(info.find("unassoc-alpha"), std::string::npos) << info;
    EXPECT_NE(info.find("Image Width: 1 Image Length: 1"), std::string::npos) << info;

    // libtiff's RGBA reader premultiplies straight alpha: half-transparent red comes out 80.
    int status = -1;
    RunProgram({"tiff2rgba", "-c", "none", dir.SystemFile("one.tif"), dir.SystemFile("rgba.tif")}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(FirstStripBytes(dir.Read("rgba.tif")),
              (std::vector<uint8_t>{0x80, 0x00, 0x00, 0x80}));
}

// Random pixels of every alpha at a stride wider than the image: tiffinfo silent, ImageMagick
// and Pillow read the RGBA exactly.
TEST(TiffExportTest, ToolsReadTheExactPixels) {
    QV_REQUIRE_MAGICK();
    TempDir dir;
    const HostImage image = Image(53, 17, RandomPixels(53 * 17, 11), 60);
    ASSERT_EQ(Export("nivrel", dir.File("any.tif"), image), 0);
    EXPECT_EQ(dir.Read("any.tif").size(), 194u + 53 * 17 * 4);
    std::string warnings;
    const std::string info = TiffInfo(dir.File("any.tif"), &warnings);
    EXPECT_EQ(warnings, "");
    EXPECT_NE(info.find("Image Width: 53 Image Length: 17"), std::string::npos) << info;

    const magick::Pixels read = magick::Decode(dir, "any.tif");
    EXPECT_EQ(read.width, 53);
    EXPECT_EQ(magick::CountDiffering(read.argb, image.Packed()), 0);

    int status = -1;
    RunProgram({"/usr/bin/python3", "-c",
                "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                "assert im.mode == 'RGBA', im.mode; open(sys.argv[2], 'wb').write(im.tobytes())",
                dir.SystemFile("any.tif"), dir.SystemFile("pil.rgba")},
               &status);
    ASSERT_EQ(status, 0) << "Pillow could not read the file";
    EXPECT_EQ(magick::FromRgba(dir.Read("pil.rgba")), image.Packed());
}

} // namespace
