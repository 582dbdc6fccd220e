// The GIF writer byte for byte, checked against an LZW decoder and a dithering of the test's
// own and against giflib's giftext, gifsicle, ImageMagick and Pillow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/image/OSIGifWriter.h"
#include "platform/image/OSIPictureReader.h"
#include "platform/io/OSIFile.h"
#include "tests/fixtures/Magick.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/TempDir.h"

namespace {

std::unique_ptr<OSIImage> Solid(int w, int h, uint32_t argb) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(w, h));
    for (int y = 0; y < h; ++y)
        std::fill(image->Row(y), image->Row(y) + w, argb);
    return image;
}

std::unique_ptr<OSIImage> Noise(int w, int h, uint32_t seed) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(w, h));
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->Row(y)[x] = random() | 0xFF000000u;
    return image;
}

// The Floyd-Steinberg mapping written out plainly, as a check on the writer's.
std::vector<uint8_t> Dither(const OSIImage& image, bool transparent) {
    const int w = image.Width(), h = image.Height();
    const float steps[4] = {255.0f, 51.0f, 42.5f, 51.0f};
    const int shifts[4] = {24, 16, 8, 0};
    std::vector<std::vector<float>> value(4, std::vector<float>(size_t(w) * size_t(h)));
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                value[c][size_t(y) * w + x] = float((image.Row(y)[x] >> shifts[c]) & 255);
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int level[4];
            for (int c = 0; c < 4; ++c) {
                float* v = value[c].data();
                const float s = steps[c], here = v[size_t(y) * w + x];
                float q = float(int(here / s)) * s;
                if (here - q > s / 2) q += s;
                const float e = here - q;
                if (y + 1 < h) {
                    v[size_t(y + 1) * w + x] += e * 5 / 16;
                    if (x > 0) v[size_t(y + 1) * w + x - 1] += e * 3 / 16;
                    if (x + 1 < w) v[size_t(y + 1) * w + x + 1] += e * 1 / 16;
                }
                if (x + 1 < w) v[size_t(y) * w + x + 1] += e * 7 / 16;
                level[c] = int(std::lround(q / s));
            }
            out[size_t(y) * w + x] = transparent && level[0] == 0
                                         ? 255
                                         : uint8_t(level[1] * 42 + level[2] * 6 + level[3]);
        }
    return out;
}

// One image of a GIF as a plain decoder sees it.
struct Decoded {
    std::vector<uint8_t> indices;
    std::vector<int> codeWidths; // the width each code was read at
    std::vector<int> codes;
    std::vector<size_t> blockSizes;
    int width = 0, height = 0;
};

// Decodes the first image of a GIF: its descriptor, then an LZW decoder of its own.
bool DecodeFirstImage(const std::vector<uint8_t>& gif, Decoded* out) {
    size_t at = 6 + 7 + 768;
    while (at < gif.size() && gif[at] == 0x21) { // extensions
        at += 2;
        while (at < gif.size() && gif[at]) at += gif[at] + 1;
        ++at;
    }
    if (at + 11 > gif.size() || gif[at] != 0x2C) return false;
    out->width = gif[at + 5] | gif[at + 6] << 8;
    out->height = gif[at + 7] | gif[at + 8] << 8;
    at += 10;
    if (gif[at++] != 8) return false;
    std::vector<uint8_t> data;
    while (at < gif.size() && gif[at]) {
        out->blockSizes.push_back(gif[at]);
        data.insert(data.end(), gif.begin() + long(at) + 1, gif.begin() + long(at) + 1 + gif[at]);
        at += gif[at] + 1;
    }
    std::vector<std::vector<uint8_t>> table;
    auto reset = [&] {
        table.assign(258, {});
        for (int i = 0; i < 256; ++i) table[i] = {uint8_t(i)};
    };
    reset();
    int width = 9;
    size_t bit = 0;
    int previous = -1;
    for (;;) {
        if (bit + width > data.size() * 8) return false;
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << k;
        out->codes.push_back(code);
        out->codeWidths.push_back(width);
        if (code == 256) {
            reset();
            width = 9;
            previous = -1;
            continue;
        }
        if (code == 257) break;
        std::vector<uint8_t> entry;
        if (code < int(table.size())) {
            entry = table[size_t(code)];
            if (previous >= 0) {
                std::vector<uint8_t> added = table[size_t(previous)];
                added.push_back(entry[0]);
                table.push_back(added);
            }
        } else if (code == int(table.size()) && previous >= 0) {
            entry = table[size_t(previous)];
            entry.push_back(entry[0]);
            table.push_back(entry);
        } else {
            return false;
        }
        out->indices.insert(out->indices.end(), entry.begin(), entry.end());
        previous = code;
        if (int(table.size()) == (1 << width) && width < 12) ++width;
    }
    return true;
}

class GifWriterTest : public ::testing::Test {
protected:
    std::vector<uint8_t> Still(const OSIImage& image, int transparent, const std::string& name) {
        OSIFileSpec file;
        EXPECT_EQ(file.SetPath(dir_.File(name)), 0);
        EXPECT_EQ(WriteGIFImage(file, image, transparent), 0);
        return dir_.Read(name);
    }
    // giftext and gifsicle accept the file without a word of warning; ImageMagick and Pillow
    // read it at its size. (Debian's ImageMagick policy refuses any picture over 16384 pixels
    // on a side, so wider ones go to the other three only.)
    void CheckWithPeers(const std::string& name, int w, int h) {
        const std::string path = dir_.SystemFile(name);
        ProgramRun said = RunProgramApart({"giftext", path});
        EXPECT_EQ(said.status, 0) << "giftext " << name;
        EXPECT_EQ(said.errors, "") << name;
        said = RunProgramApart({"gifsicle", "--info", path});
        EXPECT_EQ(said.status, 0) << "gifsicle " << name;
        EXPECT_EQ(said.errors, "") << name;
        int status = -1;
        if (w <= 16384 && h <= 16384) {
            EXPECT_EQ(RunProgram({MagickConvert(), path + "[0]", "-format", "%w %h", "info:"},
                                 &status),
                      std::to_string(w) + " " + std::to_string(h));
            EXPECT_EQ(status, 0);
        }
        EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c",
                              "import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                              "i.load(); print(i.size[0], i.size[1])",
                              path},
                             &status),
                  std::to_string(w) + " " + std::to_string(h) + "\n");
        EXPECT_EQ(status, 0) << "Pillow " << name;
    }
    TempDir dir_;
};

TEST_F(GifWriterTest, TheBlackPixelIsThe807BytesOfThePlainStill) {
    const std::vector<uint8_t> gif = Still(*Solid(1, 1, 0xFF000000u), 0, "black.gif");
    std::vector<uint8_t> want = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xE7, 0, 0};
    uint8_t palette[768];
    GIFWriter::BuildPalette(palette);
    want.insert(want.end(), palette, palette + 768);
    want.insert(want.end(), {0x21, 0xF9, 0x04, 0x09, 0, 0, 0xFF, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0,
                             0, 8, 4, 0, 1, 4, 4, 0, 0x3B});
    EXPECT_EQ(gif.size(), 807u);
    EXPECT_EQ(gif, want);
    // The palette as given: levels of red 51 r, green 255 g / 6, blue 51 b; the last four black.
    EXPECT_EQ(std::vector<uint8_t>(palette + 3 * 251, palette + 3 * 256),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(palette[3 * 13 + 1], 85); // g = 2
    EXPECT_EQ(palette[3 * 19 + 1], 127); // g = 3
    CheckWithPeers("black.gif", 1, 1);
    const std::vector<uint8_t> clear = Still(*Solid(2, 2, 0x00000000u), 1, "clear.gif");
    EXPECT_EQ(std::string(clear.begin(), clear.begin() + 6), "GIF89a");
    CheckWithPeers("clear.gif", 2, 2);
}

TEST_F(GifWriterTest, IndicesAndTheirCode) {
    // Four zeros code as one sub-block.
    std::vector<uint8_t> code;
    const uint8_t zeros[4] = {};
    GIFWriter::EncodeLZW(zeros, 4, &code);
    EXPECT_EQ(code, (std::vector<uint8_t>{0x06, 0x00, 0x01, 0x08, 0x04, 0x10, 0x10}));
    // White, red, green and blue.
    const std::pair<uint32_t, int> colours[] = {
        {0xFFFFFFFFu, 251}, {0xFFFF0000u, 210}, {0xFF00FF00u, 36}, {0xFF0000FFu, 5}};
    for (const auto& [argb, index] : colours) {
        uint8_t out = 0;
        GIFWriter::DitherFrame(*Solid(1, 1, argb), false, &out);
        EXPECT_EQ(out, index) << std::hex << argb;
    }
    // Alpha in a transparent file: 127 is transparent, 128 keeps its colour, 0 all through.
    for (const auto& [alpha, index] : {std::pair{127u, 255}, {128u, 251}, {255u, 251}}) {
        uint8_t out = 0;
        GIFWriter::DitherFrame(*Solid(1, 1, alpha << 24 | 0xFFFFFF), true, &out);
        EXPECT_EQ(out, index) << alpha;
        GIFWriter::DitherFrame(*Solid(1, 1, alpha << 24 | 0xFFFFFF), false, &out);
        EXPECT_EQ(out, 251) << alpha; // a plain file never uses the transparent index
    }
    std::vector<uint8_t> all(6);
    GIFWriter::DitherFrame(*Solid(3, 2, 0x00FF0000u), true, all.data());
    EXPECT_EQ(all, std::vector<uint8_t>(6, 255));
}

TEST_F(GifWriterTest, CodeWidthsClearCodesAndSubBlocks) {
    // 300 pixels of one colour: 9-bit codes only.
    Decoded flat;
    ASSERT_TRUE(DecodeFirstImage(Still(*Solid(300, 1, 0xFF000000u), 0, "flat.gif"), &flat));
    EXPECT_EQ(flat.indices, std::vector<uint8_t>(300, 0));
    for (int width : flat.codeWidths)
        EXPECT_EQ(width, 9);
    // Noise fills the table: the clear code comes at 12 bits after 4096 - 258 entries, and the
    // codes after it are 9 bits wide again.
    std::unique_ptr<OSIImage> noise = Noise(200, 100, 7);
    Decoded busy;
    ASSERT_TRUE(DecodeFirstImage(Still(*noise, 0, "noise.gif"), &busy));
    EXPECT_EQ(busy.indices, Dither(*noise, false));
    size_t clears = 0;
    for (size_t i = 1; i < busy.codes.size(); ++i) {
        if (busy.codes[i] != 256) continue;
        ++clears;
        EXPECT_EQ(busy.codeWidths[i], 12);
        ASSERT_LT(i + 1, busy.codes.size());
        EXPECT_EQ(busy.codeWidths[i + 1], 9);
        // The first clear, the codes that made the 4096 - 258 entries, the one that found the
        // table full, then this clear.
        if (clears == 1) {
            EXPECT_EQ(i, size_t(1 + (4096 - 258) + 1));
        }
    }
    EXPECT_GT(clears, 0u);
    // Sub-blocks of 254 bytes, the last one shorter.
    ASSERT_GT(busy.blockSizes.size(), 2u);
    for (size_t i = 0; i + 1 < busy.blockSizes.size(); ++i)
        EXPECT_EQ(busy.blockSizes[i], 254u);
    EXPECT_LE(busy.blockSizes.back(), 254u);
    CheckWithPeers("noise.gif", 200, 100);
}

// Wide images: error rows as wide as the frame.
TEST_F(GifWriterTest, WideImagesReadBackToTheirDithering) {
    for (const auto& [w, h] : {std::pair{5000, 3}, {32767, 1}}) {
        std::unique_ptr<OSIImage> image = Noise(w, h, uint32_t(w));
        const std::string name = "wide" + std::to_string(w) + ".gif";
        Decoded d;
        ASSERT_TRUE(DecodeFirstImage(Still(*image, 1, name), &d));
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.indices, Dither(*image, true)) << w;
        CheckWithPeers(name, w, h);
    }
}

// A frame of more pixels than the stream's image is refused before a byte is written; a still
// written while an animated stream stands between two frames leaves both valid.
TEST_F(GifWriterTest, StreamsAreIndependentAndRefuseLargerFrames) {
    OSIFile movie;
    ASSERT_EQ(movie.SetPath(dir_.File("movie.gif")), 0);
    ASSERT_EQ(movie.Open(1), 0);
    GIFWriter animated;
    ASSERT_EQ(animated.Begin(movie, *Solid(4, 4, 0xFF000000u), 10, 0), 0);
    ASSERT_EQ(animated.AddFrame(movie, *Noise(4, 4, 1)), 0);
    ASSERT_EQ(movie.Flush(), 0);
    const std::vector<uint8_t> before = dir_.Read("movie.gif");
    {
        GIFWriter other;
        OSIFile f;
        ASSERT_EQ(f.SetPath(dir_.File("other.gif")), 0);
        ASSERT_EQ(f.Open(1), 0);
        ASSERT_EQ(other.Begin(f, *Solid(2, 2, 0xFF000000u), 5, 0), 0);
        EXPECT_EQ(other.AddFrame(f, *Solid(3, 2, 0xFF000000u)), kOSIErrOpen);
        ASSERT_EQ(f.Flush(), 0);
        ASSERT_EQ(f.Close(), 0);
        EXPECT_EQ(dir_.Read("other.gif").size(), 6u + 7 + 768 + 19);
    }
    Still(*Noise(8, 8, 2), 1, "still.gif");
    EXPECT_EQ(dir_.Read("movie.gif"), before);
    ASSERT_EQ(animated.AddFrame(movie, *Noise(4, 4, 3)), 0);
    ASSERT_EQ(animated.End(movie), 0);
    ASSERT_EQ(movie.Close(), 0);
    CheckWithPeers("movie.gif", 4, 4);
    CheckWithPeers("still.gif", 8, 8);
    int status = -1;
    EXPECT_NE(RunProgram({"gifsicle", "--info", dir_.SystemFile("movie.gif")}, &status)
                  .find("2 images"),
              std::string::npos);
    EXPECT_NE(RunProgram({"gifsicle", "--info", dir_.SystemFile("movie.gif")}, &status)
                  .find("loop count 65535"),
              std::string::npos);
}

} // namespace
