// The brush set file (PREF 129): stock brushes when it is missing, empty or cut short, records
// of another type or size passed over by their size, and writing through a temporary file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "platform/draw/OSINoise.h"
#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"
#include "tests/fixtures/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

class BrushSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OSIInitNoise(), 0); // the thumbnails' noise
        savedProgram_ = OSIProgramFolder();
        OSISetProgramFolder(dir.File("program"));
        OSISetUserResourceFolder(dir.File("user"));
    }
    void TearDown() override {
        BrushPalette::DiscardBrushes();
        OSIReplaceFile::SetTestStreamPath("");
        OSISetUserResourceFolder("");
        OSISetProgramFolder(savedProgram_);
    }
    std::string SetPath() {
        OSIFileSpec f;
        EXPECT_EQ(f.SetToUserResource("PREF"_4cc, 129), 0);
        return f.PathStd();
    }
    Bytes ReadSet() {
        std::ifstream in(SetPath(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteSet(const Bytes& b) {
        std::ofstream(SetPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // A record of `n` brushes with distinct side counts 3, 4, ...
    static Bytes Records(int n, TempDir& d) {
        for (int i = 0; i < n; ++i) {
            Brush* b = Brush::Create();
            b->segments = 3 + i;
        }
        OSIFile f;
        EXPECT_EQ(f.SetPath(d.File("records")), 0);
        EXPECT_EQ(f.Open(1), 0);
        for (Brush* b = Brush::FirstBrush(); b; b = b->next)
            EXPECT_EQ(b->Write(&f, nullptr, ~0u), 0);
        EXPECT_EQ(f.Truncate(), 0);
        EXPECT_EQ(f.Close(), 0);
        Brush::DeleteAll();
        return d.Read("records");
    }
    static std::vector<int32_t> Sides() {
        std::vector<int32_t> out;
        for (Brush* b = Brush::FirstBrush(); b; b = b->next)
            out.push_back(b->segments);
        return out;
    }

    TempDir dir;

private:
    std::string savedProgram_;
};

TEST_F(BrushSetTest, WithoutASetTheStockBrushesAreMadeAndWritten) {
    BrushPalette::LoadBrushes();
    EXPECT_EQ(Brush::Count(), 14);
    BrushPalette::SaveBrushes();
    const Bytes set = ReadSet();
    ASSERT_EQ(set.size(), 2016u);
    for (size_t at = 0; at < set.size(); at += 144)
        EXPECT_EQ(Bytes(set.begin() + long(at), set.begin() + long(at) + 4),
                  (Bytes{'B', 'R', 'S', 'H'}));
}

TEST_F(BrushSetTest, AnEmptyOrCutSetGivesTheStockBrushes) {
    WriteSet({});
    BrushPalette::LoadBrushes();
    EXPECT_EQ(Brush::Count(), 14);
    Brush::DeleteAll();
    Bytes three = Records(3, dir);
    three.resize(three.size() - 10);
    WriteSet(three);
    BrushPalette::LoadBrushes();
    EXPECT_EQ(Brush::Count(), 14) << "not the brushes read before the cut";
    Brush::DeleteAll();
    // A declared size past the end of the file.
    Bytes huge = Records(1, dir);
    huge[4] = 0x7F;
    WriteSet(huge);
    BrushPalette::LoadBrushes();
    EXPECT_EQ(Brush::Count(), 14);
}

TEST_F(BrushSetTest, RecordsOfAnotherTypeOrSizeArePassedOver) {
    const Bytes two = Records(2, dir);
    Bytes set(two.begin(), two.begin() + 144);
    const Bytes other = {'X', 'X', 'X', 'X', 0, 0, 0, 4, 1, 2, 3, 4};
    set.insert(set.end(), other.begin(), other.end());
    Bytes longer(two.begin(), two.begin() + 144); // a 'BRSH' record of 140 bytes
    longer[7] = 140;
    longer.insert(longer.end(), {0, 0, 0, 0});
    set.insert(set.end(), longer.begin(), longer.end());
    set.insert(set.end(), two.begin() + 144, two.end());
    WriteSet(set);
    BrushPalette::LoadBrushes();
    EXPECT_EQ(Sides(), (std::vector<int32_t>{3, 4}));
}

// Resident memory of this process, in KiB.
long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

TEST_F(BrushSetTest, AHundredThousandRecordsLoadUpToTheSetsLimit) {
    // 100,000 valid records whose side counts number them 0, 1, 2, ...
    const Bytes one = Records(1, dir);
    ASSERT_EQ(one.size(), 144u);
    constexpr int kRecords = 100000;
    Bytes set;
    set.reserve(size_t(kRecords) * one.size());
    for (int i = 0; i < kRecords; ++i) {
        set.insert(set.end(), one.begin(), one.end());
        uint8_t* sides = &set[set.size() - 8];
        sides[0] = uint8_t(i >> 24), sides[1] = uint8_t(i >> 16);
        sides[2] = uint8_t(i >> 8), sides[3] = uint8_t(i);
    }
    WriteSet(set);
    const long before = ResidentKiB();
    ASSERT_GT(before, 0);
    BrushPalette::LoadBrushes();
    const long grown = ResidentKiB() - before;
    ASSERT_EQ(Brush::Count(), Brush::kSetLimit);
    std::vector<int32_t> want(Brush::kSetLimit);
    for (int32_t i = 0; i < Brush::kSetLimit; ++i)
        want[size_t(i)] = i;
    EXPECT_EQ(Sides(), want) << "the first records, in file order";
    // A thumbnail for each (54 x 36), none of them drawn before it is shown.
    EXPECT_LT(grown, 40L * 1024) << "KiB for " << Brush::kSetLimit << " brushes";
    for (Brush* b = Brush::FirstBrush(); b; b = b->next)
        ASSERT_FALSE(b->previewDrawn);
    Brush* last = Brush::FirstBrush();
    while (last->next)
        last = last->next;
    last->segments = 5; // a pentagon's ticks, over the backdrop
    std::unique_ptr<OSIImage> want5(OSIImage::Create(Brush::kThumbWidth, Brush::kThumbHeight));
    ASSERT_NE(want5, nullptr);
    last->RenderPreviewInto(*want5);
    OSIImage* shown = last->Thumbnail();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(last->previewDrawn);
    for (int y = 0; y < Brush::kThumbHeight; ++y)
        for (int x = 0; x < Brush::kThumbWidth; ++x)
            ASSERT_EQ(shown->Row(y)[x], want5->Row(y)[x]) << x << "," << y;
    // Written back, the set holds what was loaded and, after it, the records passed over.
    last->segments = 1023;
    BrushPalette::SaveBrushes();
    EXPECT_EQ(ReadSet(), set);
}

TEST_F(BrushSetTest, WritingReplacesTheWholeSetOrNothing) {
    WriteSet(Records(10, dir));
    WriteSet(Records(10, dir));
    for (int i = 0; i < 3; ++i)
        (void)Brush::Create();
    BrushPalette::SaveBrushes();
    EXPECT_EQ(ReadSet().size(), 3u * 144u);
    // A save that fails (a full disk) leaves the old set as it was.
    const Bytes before = ReadSet();
    (void)Brush::Create();
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    BrushPalette::SaveBrushes();
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_EQ(ReadSet(), before);
}

} // namespace
