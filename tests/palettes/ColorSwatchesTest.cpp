// The swatch table's default set, the percentage conversion and the swatch file: size and byte
// order, round trip, longer and shorter files, a missing file and a failed save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "palettes/colour/ColorPalette.h"
#include "palettes/colour/ColorSwatches.h"
#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"
#include "tests/fixtures/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Files named in the program's text.
Bytes FileBytes(const std::string& path) {
    std::ifstream in(SystemPath(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(SystemPath(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

OSIFileSpec Spec(const std::string& path) {
    OSIFileSpec spec;
    EXPECT_EQ(spec.SetPath(path), kOSINoErr);
    return spec;
}

std::vector<uint32_t> Table() {
    return std::vector<uint32_t>(Swatches(), Swatches() + kSwatchCount);
}

// Big-endian words i x 0x01030507 + 0x80000000 (top byte set, so it must travel unchanged).
Bytes Pattern(int32_t words) {
    Bytes b;
    for (int32_t i = 0; i < words; ++i) {
        const uint32_t w = 0x80000000u + uint32_t(i) * 0x01030507u;
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(uint8_t(w >> s));
    }
    return b;
}
uint32_t PatternWord(int32_t i) {
    return 0x80000000u + uint32_t(i) * 0x01030507u;
}

class ColorSwatchesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSwatches(); }
    void TearDown() override {
        OSIReplaceFile::SetTestStreamPath("");
        ResetSwatches();
    }
    TempDir dir;
};

TEST_F(ColorSwatchesTest, DefaultSetRunsFromNearWhiteThroughTheHuesToBlack) {
    EXPECT_EQ(Swatches()[0], 0xFFFEFEu);
    EXPECT_EQ(Swatches()[60], 0xFF1616u);
    EXPECT_EQ(Swatches()[72], 0xE50101u);
    for (int32_t c = 0; c < kSwatchColumns; ++c) {
        const uint32_t top = Swatches()[c];
        for (int s = 0; s < 24; s += 8)
            EXPECT_GE(top >> s & 255, 254u) << "column " << c;
        EXPECT_EQ(Swatches()[11 * 12 + c], 0u) << "column " << c;
    }
    // Row 5 holds the full hues: column 4 (hue 92) is green-dominant, column 8 (hue 185) blue.
    const uint32_t green = Swatches()[5 * 12 + 4], blue = Swatches()[5 * 12 + 8];
    EXPECT_GT(green >> 8 & 255, green >> 16 & 255);
    EXPECT_GT(blue & 255, blue >> 8 & 255);
    // A reset brings back an overwritten swatch.
    Swatches()[7] = 0x12345678u;
    ResetSwatches();
    EXPECT_NE(Swatches()[7], 0x12345678u);
}

TEST_F(ColorSwatchesTest, PercentagesTruncateAndClampInsteadOfWrapping) {
    struct Case {
        float percent;
        uint8_t byte;
    };
    const Case cases[] = {{0, 0},      {50, 127}, {100, 255},    {99.9f, 254}, {150, 255},
                          {1000, 255}, {-5, 0},   {100.5f, 255}, {1e30f, 255}, {std::nanf(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PercentToByte(c.percent), c.byte) << c.percent;
}

TEST_F(ColorSwatchesTest, FileIs576BigEndianBytesAndRoundTrips) {
    const std::string path = dir.File("set.csw");
    for (int32_t i = 0; i < kSwatchCount; ++i)
        Swatches()[i] = PatternWord(i);
    const std::vector<uint32_t> written = Table();
    ASSERT_EQ(WriteSwatchFile(Spec(path)), kOSINoErr);
    EXPECT_EQ(FileBytes(path), Pattern(kSwatchCount));
    EXPECT_EQ(std::filesystem::file_size(SystemPath(path)), 576u);
    ResetSwatches();
    ASSERT_EQ(ReadSwatchFile(Spec(path)), kOSINoErr);
    EXPECT_EQ(Table(), written);
    // Only the target is left in the folder: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.SystemFolder()), {}), 1);
}

TEST_F(ColorSwatchesTest, LongerFileGivesItsFirst576Bytes) {
    const std::string path = dir.File("long.csw");
    WriteBytes(path, Pattern(kSwatchCount + 40));
    ASSERT_EQ(ReadSwatchFile(Spec(path)), kOSINoErr);
    for (int32_t i = 0; i < kSwatchCount; ++i)
        EXPECT_EQ(Swatches()[i], PatternWord(i)) << i;
}

TEST_F(ColorSwatchesTest, ShorterFileChangesItsWholeWordsOnly) {
    const std::vector<uint32_t> defaults = Table();
    struct Case {
        int32_t bytes;
        int32_t words;
    };
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{10, 2}, Case{575, 143}}) {
        ResetSwatches();
        const std::string path = dir.File("short.csw");
        Bytes b = Pattern(kSwatchCount);
        b.resize(size_t(c.bytes));
        WriteBytes(path, b);
        ASSERT_EQ(ReadSwatchFile(Spec(path)), kOSINoErr) << c.bytes;
        for (int32_t i = 0; i < kSwatchCount; ++i)
            EXPECT_EQ(Swatches()[i], i < c.words ? PatternWord(i) : defaults[size_t(i)])
                << c.bytes << " bytes, swatch " << i;
    }
}

TEST_F(ColorSwatchesTest, MissingFileOrFailedSaveChangesNothing) {
    const std::vector<uint32_t> defaults = Table();
    EXPECT_NE(ReadSwatchFile(Spec(dir.File("none.csw"))), kOSINoErr);
    EXPECT_EQ(Table(), defaults);
    // A save that cannot be written leaves the old file whole.
    const std::string path = dir.File("kept.csw");
    WriteBytes(path, Pattern(kSwatchCount));
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    EXPECT_NE(WriteSwatchFile(Spec(path)), kOSINoErr);
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_EQ(FileBytes(path), Pattern(kSwatchCount));
    // A folder that does not exist: refused, nothing made.
    EXPECT_NE(WriteSwatchFile(Spec(dir.File("no/such/dir.csw"))), kOSINoErr);
    EXPECT_FALSE(std::filesystem::exists(dir.SystemFile("no")));
}

} // namespace
