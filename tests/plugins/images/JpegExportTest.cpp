// The JPEG exporters quadle, frimsy and tessock, loaded from the program folder: identify
// reads each file at the source's size with the quality estimate 5, 75 and 100 and full chroma
// at 100; the error against the source falls from minimum to lossless. And the offscreen copy
// the coder reads: bytes alpha, red, green, blue, rows packed whatever the host's stride.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "plugins/sdk/PIQuickTime.h"
#include "tests/fixtures/Magick.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/plugins/images/ImageFiles.h"

using namespace imagetest;

namespace {

// Smooth shading with a little grain, as a photograph has; alpha varies and is not coded.
HostImage PhotoLike(int32_t w, int32_t h, int32_t stride) {
    std::vector<uint32_t> pixels;
    std::mt19937 random(3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            auto channel = [&](double v) {
                return uint32_t(std::clamp(v + double(random() % 5) - 2.0, 0.0, 255.0));
            };
            const double r = 128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03);
            const double g = 60 + 150.0 * y / h;
            const double b = 200 - 120.0 * x / w;
            pixels.push_back(uint32_t(x % 256) << 24 | channel(r) << 16 | channel(g) << 8 |
                             channel(b));
        }
    return Image(w, h, pixels, stride);
}

double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const double d = double((a[i] >> shift) & 0xFF) - double((b[i] >> shift) & 0xFF);
            sum += d * d;
        }
    const double mse = sum / double(a.size() * 3);
    return 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(JpegExportTest, QualitiesSamplingAndError) {
    QV_REQUIRE_MAGICK();
    TempDir dir;
    const HostImage image = PhotoLike(203, 151, 210);
    struct Case {
        const char* plugIn;
        const char* quality;
        const char* sampling;
    } cases[] = {{"quadle", "5", "2x2,1x1,1x1"},
                 {"frimsy", "75", "2x2,1x1,1x1"},
                 {"tessock", "100", "1x1,1x1,1x1"}};
    double last = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugIn);
        const std::string path = dir.File(std::string(c.plugIn) + ".jpg");
        ASSERT_EQ(Export(c.plugIn, path, image), 0);
        int status = -1;
        const std::string info =
            RunProgram({"identify", "-format", "%w %h %Q %[jpeg:sampling-factor]", SystemPath(path)}, &status,
                       ErrorOutput::kWithOutput);
        EXPECT_EQ(status, 0) << info;
        EXPECT_EQ(info, std::string("203 151 ") + c.quality + " " + c.sampling);
        const magick::Pixels read = magick::Decode(dir, std::string(c.plugIn) + ".jpg");
        ASSERT_EQ(read.argb.size(), size_t(203 * 151));
        const double psnr = Psnr(read.argb, image.Packed());
        std::printf("%s: PSNR %.2f dB\n", c.plugIn, psnr);
        EXPECT_GT(psnr, last);
        last = psnr;
    }
    EXPECT_GT(last, 45.0) << "JPEG Lossless";
}

TEST(JpegExportTest, TheOffscreenCopy) {
    const HostImage image = Image(2, 2, {0x80102030u, 1, 2, 0xFFAABBCCu}, 5);
    PIExport2DParams block{};
    block.pixels = const_cast<uint32_t*>(image.pixels.data());
    block.stride = image.stride;
    block.width = 2;
    block.height = 2;
    std::vector<uint8_t> world(16, 0xEE);
    PIOffscreen offscreen{world.data(), 2, 2};
    PICopyToOffscreen(&block, &offscreen);
    EXPECT_EQ(world, (std::vector<uint8_t>{0x80, 0x10, 0x20, 0x30, 0, 0, 0, 1, 0, 0, 0, 2, 0xFF,
                                           0xAA, 0xBB, 0xCC}));
    uint32_t none = 0x01020304u;
    PIMirror4n(&none, 0);
    EXPECT_EQ(none, 0x01020304u);
}

// A coder that cannot write keeps the old file; a block without pixels or size is refused.
TEST(JpegExportTest, RefusedImages) {
    TempDir dir;
    HostImage empty = Image(1, 1, {0});
    empty.width = 0;
    for (const char* plugIn : {"quadle", "frimsy", "tessock"})
        EXPECT_EQ(Export(plugIn, dir.File("none.jpg"), empty), 1) << plugIn;
    EXPECT_FALSE(std::filesystem::exists(dir.SystemFile("none.jpg")));
}

} // namespace
