// The BMP and TGA exporters oblent and vantuk, loaded from the program folder: pad bytes, the
// smallest files, rows bottom first, BMP dropping alpha, a stride wider than the image, and
// ImageMagick reading both back.
#include <gtest/gtest.h>

#include "tests/fixtures/Magick.h"
#include "tests/plugins/images/ImageFiles.h"

using namespace imagetest;

namespace {

uint32_t Little32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

TEST(BmpTgaTest, BmpPaddingAndSize) {
    TempDir dir;
    const size_t pads[] = {1, 2, 3, 0};
    for (int32_t w = 1; w <= 4; ++w) {
        ASSERT_EQ(
            Export("oblent", dir.File("pad.bmp"), Image(w, 2, RandomPixels(size_t(w) * 2, 1))), 0);
        const std::vector<uint8_t> f = dir.Read("pad.bmp");
        const size_t row = 3 * size_t(w) + pads[w - 1];
        EXPECT_EQ(f.size(), 54 + 2 * row) << w;
        EXPECT_EQ(Little32(f, 2), f.size()) << w;
        for (size_t p = 0; p < pads[w - 1]; ++p)
            EXPECT_EQ(f[54 + 3 * size_t(w) + p], 0) << w;
    }
    dir.Write("one.bmp", std::vector<uint8_t>(300, 0x55));
    ASSERT_EQ(Export("oblent", dir.File("one.bmp"), Image(1, 1, {0x00102030u})), 0);
    const std::vector<uint8_t> f = dir.Read("one.bmp");
    ASSERT_EQ(f.size(), 58u);
    EXPECT_EQ(Slice(f, 0, 2), (std::vector<uint8_t>{'B', 'M'}));
    EXPECT_EQ(Little32(f, 10), 54u);
    EXPECT_EQ(Little32(f, 14), 40u);
    EXPECT_EQ(Little32(f, 38), 2834u);
    EXPECT_EQ(Slice(f, 54, 4), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x00}));
}

TEST(BmpTgaTest, TheOnePixelTarga) {
    TempDir dir;
    ASSERT_EQ(Export("vantuk", dir.File("one.tga"), Image(1, 1, {0x80102030u})), 0);
    const std::vector<uint8_t> f = dir.Read("one.tga");
    EXPECT_EQ(f, (std::vector<uint8_t>{0, 0, 2, 0, 0, 0,  0, 0,    0,    0,    0,
                                       0, 1, 0, 1, 0, 32, 8, 0x30, 0x20, 0x10, 0x80}));
}

// Host row 1 comes before row 0; BMP writes alpha 00 and FF alike; extra stride pixels never
// reach either file.
TEST(BmpTgaTest, RowsBottomFirstAndAlpha) {
    TempDir dir;
    const HostImage image = Image(2, 2, {0x00102030u, 0xFF102030u, 0x01020304u, 0x05060708u}, 3);
    ASSERT_EQ(Export("oblent", dir.File("two.bmp"), image), 0);
    ASSERT_EQ(Export("vantuk", dir.File("two.tga"), image), 0);
    EXPECT_EQ(
        Slice(dir.Read("two.bmp"), 54, 16),
        (std::vector<uint8_t>{4, 3, 2, 8, 7, 6, 0, 0, 0x30, 0x20, 0x10, 0x30, 0x20, 0x10, 0, 0}));
    EXPECT_EQ(Slice(dir.Read("two.tga"), 18, 16),
              (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5, 0x30, 0x20, 0x10, 0x00, 0x30, 0x20,
                                    0x10, 0xFF}));
}

// ImageMagick reads the BMP's colours and the TGA's colours and alpha exactly.
TEST(BmpTgaTest, ImageMagickReadsThemBack) {
    QV_REQUIRE_MAGICK();
    TempDir dir;
    const HostImage image = Image(31, 9, RandomPixels(31 * 9, 21), 33);
    ASSERT_EQ(Export("oblent", dir.File("any.bmp"), image), 0);
    ASSERT_EQ(Export("vantuk", dir.File("any.tga"), image), 0);
    std::vector<uint32_t> opaque = image.Packed();
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    const magick::Pixels bmp = magick::Decode(dir, "any.bmp");
    EXPECT_EQ(bmp.width, 31);
    EXPECT_EQ(bmp.argb, opaque);
    const magick::Pixels tga = magick::Decode(dir, "any.tga");
    EXPECT_EQ(tga.height, 9);
    EXPECT_EQ(magick::CountDiffering(tga.argb, image.Packed()), 0);
}

} // namespace
