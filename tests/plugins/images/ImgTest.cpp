// The IMG exporter pashko and importer zendry, loaded from the program folder: the bytes of
// the smallest file, the packets of the run-length coder, round trips of random images, files
// of every depth written by the test itself, packets across rows, short files, and hostile
// headers refused before any image is made.
#include <gtest/gtest.h>

#include "tests/fixtures/PeakHeap.h"
#include "tests/plugins/images/ImageFiles.h"

using namespace imagetest;

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes* b, std::initializer_list<int> values) {
    for (int v : values)
        b->push_back(uint8_t(v));
}
void Short(Bytes* b, int v) {
    Append(b, {v >> 8, v});
}

// A file of the given frame: header, frame, colour map, then the pixel bytes.
struct Frame {
    int width = 1, height = 1;
    int colourDepth = 24, alphaDepth = 8, coding = 1;
    std::vector<uint32_t> map; // 0x00RRGGBB
    int mapCount = -1;         // -1: the map's size
    int left = 0, top = 0;
};
Bytes FileOf(const Frame& f, const Bytes& pixels) {
    Bytes b;
    Short(&b, 5);
    Append(&b, {0, 0, 0, 1, 0, 0, 0, 0}); // frames; the single
    for (int v : {f.top, f.left, f.top + f.height, f.left + f.width})
        Short(&b, v);
    Append(&b, {f.colourDepth, 0, 0, 0, 0, 0, 0, 0, 0, 0, f.coding, f.alphaDepth, 0, 0, 0, 0});
    Short(&b, f.mapCount < 0 ? int(f.map.size()) : f.mapCount);
    Short(&b, 0);
    for (uint32_t c : f.map)
        Append(&b, {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)});
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

class ImgTest : public ::testing::Test {
protected:
    // The line bytes pashko writes for one row of pixels.
    Bytes Coded(const std::vector<uint32_t>& row) {
        EXPECT_EQ(Export("pashko", dir_.File("line.img"), Image(int32_t(row.size()), 1, row)), 0);
        const Bytes f = dir_.Read("line.img");
        return Bytes(f.begin() + 41, f.end());
    }
    // zendry's pixels of the bytes, or a description of the failure.
    std::vector<uint32_t> Read(const Bytes& file, int32_t* result = nullptr) {
        dir_.Write("in.img", file);
        const TestImage* image = nullptr;
        const int32_t r = Import(&host_, dir_.File("in.img"), &image);
        if (result) *result = r;
        return r == 0 && image ? Packed(*image) : std::vector<uint32_t>{};
    }
    TempDir dir_;
    PlugInTestHost host_;
};

TEST_F(ImgTest, TheOnePixelFile) {
    dir_.Write("one.img", Bytes(100, 0x77));
    ASSERT_EQ(Export("pashko", dir_.File("one.img"), Image(1, 1, {0x80102030u})), 0);
    const Bytes f = dir_.Read("one.img");
    ASSERT_EQ(f.size(), 46u);
    const Bytes expected = {0, 5, 0,  0, 0, 1, 0, 0, 0, 0,    0,    0,    0,    0,   0, 1,
                            0, 1, 24, 0, 0, 0, 0, 0, 0, 1,    0,    1,    1,    8,   0, 0,
                            0, 0, 0,  1, 0, 0, 0, 0, 0, 0x80, 0x30, 0x20, 0x10, 0x80};
    EXPECT_EQ(f, expected);
}

// Packets of the coder, with A, B, C different pixels (units as the four bytes B G R A).
TEST_F(ImgTest, PacketsOfTheCoder) {
    const uint32_t A = 0xFF0000AAu, B = 0xFF0000BBu, C = 0xFF0000CCu;
    const uint32_t A2 = 0x7F0000AAu; // A but for alpha
    const Bytes a = {0xAA, 0, 0, 0xFF}, b = {0xBB, 0, 0, 0xFF}, c = {0xCC, 0, 0, 0xFF};
    const Bytes a2 = {0xAA, 0, 0, 0x7F};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        std::vector<uint32_t> row;
        Bytes coded;
    } cases[] = {
        {"A", {A}, join({{0x80}, a})},
        {"A B C", {A, B, C}, join({{130}, a, b, c})},
        {"A A B", {A, A, B}, join({{1}, a, {128}, b})},
        {"A B B", {A, B, B}, join({{128}, a, {1}, b})},
        {"A and A but for alpha", {A, A2}, join({{129}, a, a2})},
        {"128 equal", std::vector<uint32_t>(128, A), join({{127}, a})},
        {"129 equal", std::vector<uint32_t>(129, A), join({{127}, a, {0}, a})},
        {"130 equal", std::vector<uint32_t>(130, A), join({{127}, a, {1}, a})},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Coded(k.row), k.coded) << k.what;
    // 130 lone pixels: a packet of 128, then one of the last two.
    std::vector<uint32_t> lone;
    for (uint32_t i = 0; i < 130; ++i)
        lone.push_back(0xFF000000u | i);
    const Bytes coded = Coded(lone);
    ASSERT_EQ(coded.size(), 2 + 130 * 4u);
    EXPECT_EQ(coded[0], 255);
    EXPECT_EQ(coded[1 + 128 * 4], 129);
}

// Export then import returns every pixel word, alpha included.
TEST_F(ImgTest, RoundTripsEveryPixelWord) {
    struct Case {
        int32_t width, height;
        bool runny;
    } cases[] = {{1, 1, false},   {3, 2, true},     {129, 7, true},  {700, 5, false},
                 {5000, 3, true}, {4097, 2, false}, {32767, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<uint32_t> pixels =
            RandomPixels(size_t(c.width) * c.height, uint32_t(c.width), c.runny);
        ASSERT_EQ(
            Export("pashko", dir_.File("trip.img"), Image(c.width, c.height, pixels, c.width + 5)),
            0);
        const TestImage* image = nullptr;
        ASSERT_EQ(Import(&host_, dir_.File("trip.img"), &image), 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_TRUE(Packed(*image) == pixels);
    }
}

// Raw rows the test writes itself at every depth the reader takes.
TEST_F(ImgTest, DepthsOfRawRows) {
    const std::vector<uint32_t> map = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    struct Case {
        const char* what;
        Frame frame;
        Bytes pixels;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"32 bits", {2, 1, 24, 8, 0, {}}, {1, 2, 3, 4, 5, 6, 7, 8}, {0x04030201u, 0x08070605u}},
        {"24 bits: alpha FF",
         {2, 1, 24, 0, 0, {}},
         {0x10, 0x20, 0x30, 0, 0, 0},
         {0xFF102030u, 0xFF000000u}},
        {"16 bits", {2, 1, 16, 0, 0, {}}, {0x7F, 0xFF, 0x7C, 0x00}, {0xFFF8F8F8u, 0xFFF80000u}},
        {"16 bits ignore bit 15", {1, 1, 16, 0, 0, {}}, {0x80, 0x1F}, {0xFF0000F8u}},
        {"8 bits through the map, width 3",
         {3, 2, 8, 0, 0, map},
         {1, 2, 3, 4, 0, 1},
         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF123456u, 0xFF000000u, 0xFFFF0000u}},
        {"8 bits past the map: opaque black",
         {2, 1, 8, 0, 0, {0xFFFFFF}},
         {0, 200},
         {0xFFFFFFFFu, 0xFF000000u}},
        {"4 bits", {3, 1, 4, 0, 0, map}, {0x12, 0x30}, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}},
        {"2 bits",
         {5, 1, 2, 0, 0, map},
         {0b00011011, 0b01000000},
         {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFF0000u}},
        {"1 bit, two rows",
         {9, 2, 1, 0, 0, map},
         {0b10100000, 0b10000000, 0b00000000, 0},
         {0xFFFF0000u, 0xFF000000u, 0xFFFF0000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
          0xFF000000u, 0xFFFF0000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
          0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}},
        {"rectangle away from 0",
         {2, 1, 24, 0, 0, {}, -1, -40, 100},
         {1, 2, 3, 4, 5, 6},
         {0xFF010203u, 0xFF040506u}},
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(Read(FileOf(c.frame, c.pixels), &result), c.expected) << c.what;
        EXPECT_EQ(result, 0) << c.what;
    }
}

// The colour table starts afresh for every import: a map of one entry after one of five.
TEST_F(ImgTest, NoColourOfAnEarlierImport) {
    const Frame five{2, 1, 8, 0, 0, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555}};
    EXPECT_EQ(Read(FileOf(five, {4, 3})), (std::vector<uint32_t>{0xFF555555u, 0xFF444444u}));
    const Frame one{2, 1, 8, 0, 0, {0x999999}};
    EXPECT_EQ(Read(FileOf(one, {0, 4})), (std::vector<uint32_t>{0xFF999999u, 0xFF000000u}));
}

// Packets run on into the next row, and stop at the end of the last row.
TEST_F(ImgTest, PacketsAcrossRows) {
    const Frame f{3, 2, 24, 0, 1, {}};
    // Five of 01 02 03 run from row 0 into row 1; then literal pixels, the last cut off.
    const Bytes pixels = {4, 1, 2, 3, 0x81, 9, 9, 9, 7, 7, 7};
    std::vector<uint32_t> expected(5, 0xFF010203u);
    expected.push_back(0xFF090909u);
    EXPECT_EQ(Read(FileOf(f, pixels)), expected);
    // A run that passes the last row is cut there: nothing further is read.
    EXPECT_EQ(Read(FileOf(f, {100, 1, 2, 3})), std::vector<uint32_t>(6, 0xFF010203u));
}

// A file one byte short of its last pixel fails; the image already made is in the block for
// the host to delete.
TEST_F(ImgTest, AShortFileFails) {
    const std::vector<uint32_t> pixels = RandomPixels(40 * 30, 5, true);
    ASSERT_EQ(Export("pashko", dir_.File("whole.img"), Image(40, 30, pixels)), 0);
    Bytes f = dir_.Read("whole.img");
    f.pop_back();
    int32_t result = 0;
    EXPECT_TRUE(Read(f, &result).empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host_.ImageCount(), 1u) << "made, then the read failed";
    // Raw rows one byte short: refused before the image is made.
    Frame raw{4, 2, 24, 0, 0, {}};
    EXPECT_TRUE(Read(FileOf(raw, Bytes(4 * 2 * 3 - 1, 7)), &result).empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host_.ImageCount(), 1u);
}

// Headers the reader cannot hold: 1, no image asked for, little memory.
TEST_F(ImgTest, HostileHeadersMakeNoImage) {
    ASSERT_TRUE(PeakHeap::Available());
    Frame wide{40000, 1, 8, 0, 0, {}, -1, -20000}; // a row of 40000 pixels
    Frame tall{1, 40000, 8, 0, 0, {}, -1, 0, -20000};
    Frame huge{32767, 32767, 24, 8, 1, {}};     // 4 GiB asked of a file of 38 bytes
    Frame noMap{32767, 8192, 8, 0, 1, {}, 300}; // a map of more than 256 entries
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"width 0", FileOf({0, 5, 24, 8, 0, {}}, Bytes(100, 0))},
        {"negative height", FileOf({5, -3, 24, 8, 0, {}}, Bytes(100, 0))},
        {"depth 12", FileOf({5, 5, 8, 4, 0, {}}, Bytes(500, 0))},
        {"depth 40", FileOf({5, 5, 32, 8, 0, {}}, Bytes(500, 0))},
        {"depth 0", FileOf({5, 5, 0, 0, 0, {}}, Bytes(500, 0))},
        {"more than 256 map entries", FileOf(noMap, Bytes(900 * 3, 0))},
        {"a row of 40000 pixels", FileOf(wide, Bytes(100, 0))},
        {"40000 rows", FileOf(tall, Bytes(100, 0))},
        {"coded pixels the file cannot hold", FileOf(huge, {})},
        {"raw rows the file cannot hold", FileOf({4000, 4000, 24, 0, 0, {}}, Bytes(1000, 0))},
        {"the header only", Bytes{0, 5, 0, 0}},
        {"nothing", Bytes{}},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        const int requests = host_.imageRequests;
        PeakHeap heap;
        EXPECT_TRUE(Read(c.file, &result).empty()) << c.what;
        EXPECT_LT(heap.PeakBytes(), 256 << 10) << c.what;
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(host_.imageRequests, requests) << c.what << ": an image was asked for";
    }
}

TEST_F(ImgTest, TheHostRefusingTheImage) {
    host_.failImageAt = 1;
    int32_t result = 0;
    EXPECT_TRUE(Read(FileOf({2, 1, 24, 0, 0, {}}, Bytes(6, 1)), &result).empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host_.ImageCount(), 0u);
}

} // namespace
