// The brush set file (PREF 129): stock brushes when it is missing or empty, records of another
// type or size kept in their places, writing through a temporary file, and damaged sets: the
// brushes before the damage kept, the file named once and left as it is until the brushes
// change.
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
#include "platform/host/Host.h"
#include "platform/io/OSIReplaceFile.h"
#include "tests/app/AppFixture.h"
#include "tests/fixtures/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string SetPath() {
    OSIFileSpec f;
    EXPECT_EQ(f.SetToUserResource("PREF"_4cc, 129), 0);
    return f.PathStd();
}
Bytes ReadSet() {
    std::ifstream in(SystemPath(SetPath()), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteSet(const Bytes& b) {
    std::ofstream(SystemPath(SetPath()), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// The records of the brush list, as its brushes write them.
Bytes ListRecords(TempDir& d) {
    OSIFile f;
    EXPECT_EQ(f.SetPath(d.File("records")), 0);
    EXPECT_EQ(f.Open(1), 0);
    for (Brush* b = Brush::FirstBrush(); b; b = b->next)
        EXPECT_EQ(b->Write(&f, nullptr, ~0u), 0);
    EXPECT_EQ(f.Truncate(), 0);
    EXPECT_EQ(f.Close(), 0);
    return d.Read("records");
}
// The records of `n` brushes with distinct side counts 3, 4, ...
Bytes Records(int n, TempDir& d) {
    for (int i = 0; i < n; ++i) {
        Brush* b = Brush::Create();
        b->segments = 3 + i;
    }
    Bytes out = ListRecords(d);
    Brush::DeleteAll();
    return out;
}
std::vector<int32_t> Sides() {
    std::vector<int32_t> out;
    for (Brush* b = Brush::FirstBrush(); b; b = b->next)
        out.push_back(b->segments);
    return out;
}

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

TEST_F(BrushSetTest, AnEmptySetGivesTheStockBrushesAndIsWrittenWithThem) {
    WriteSet({});
    BrushPalette::LoadBrushes();
    EXPECT_EQ(Brush::Count(), 14);
    BrushPalette::SaveBrushes();
    EXPECT_EQ(ReadSet().size(), 2016u);
}

TEST_F(BrushSetTest, RecordsOfAnotherTypeOrSizeAreKeptInTheirPlaces) {
    const Bytes two = Records(2, dir);
    Bytes set(two.begin(), two.begin() + 144);
    const Bytes other = {'X', 'X', 'X', 'X', 0, 0, 0, 4, 1, 2, 3, 4};
    set.insert(set.end(), other.begin(), other.end());
    Bytes longer(two.begin(), two.begin() + 144); // a 'BRSH' record of 140 bytes
    longer[7] = 140;
    longer.insert(longer.end(), {0, 0, 0, 0});
    set.insert(set.end(), longer.begin(), longer.end());
    set.insert(set.end(), two.begin() + 144, two.end());
    set.insert(set.end(), other.begin(), other.end()); // and one after the last brush
    WriteSet(set);
    BrushPalette::LoadBrushes();
    EXPECT_EQ(Sides(), (std::vector<int32_t>{3, 4}));
    // Written back unchanged, the set is the same bytes.
    BrushPalette::SaveBrushes();
    EXPECT_EQ(ReadSet(), set);
    // Without its first brush the records keep their places in the list: before the second
    // brush, which no longer is, so after the one that is now first.
    BrushPalette::DiscardBrushes();
    BrushPalette::LoadBrushes();
    delete Brush::FirstBrush();
    BrushPalette::SaveBrushes();
    Bytes without(two.begin() + 144, two.end());
    without.insert(without.end(), other.begin(), other.end());
    without.insert(without.end(), longer.begin(), longer.end());
    without.insert(without.end(), other.begin(), other.end());
    EXPECT_EQ(ReadSet(), without);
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

// Damaged sets at a start-up on the desk: the brushes before the damage (the stock brushes when
// none reads), one message naming the file, the file left byte for byte until the brushes
// change, and then written with what it held besides the brushes in its place.
class DamagedBrushSetTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        ASSERT_EQ(OSIInitNoise(), 0);
    }
    void TearDown() override {
        BrushPalette::DiscardBrushes();
        AppDeskTest::TearDown();
    }
};

Bytes Part(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + long(from), b.begin() + long(to));
}

Bytes Fixture(const std::string& name) {
    std::ifstream in(SourceDir() + "/tests/fixtures/brushsets/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(DamagedBrushSetTest, TheBrushesBeforeTheDamageAreUsedAndTheFileStaysUntilTheyChange) {
    const Bytes three = Records(3, dir);
    ASSERT_EQ(three.size(), 3u * 144u);
    const Bytes nine = Part(Records(7, dir), 6 * 144, 7 * 144); // a brush of 9 sides
    Bytes sizePastTheEnd = three;
    sizePastTheEnd[144 + 4] = 0x7F;
    Bytes notFinite = three;
    notFinite[144 + 8] = 0x7F, notFinite[144 + 9] = 0xC0; // the second brush's first value NaN
    const Bytes cutRepro = Fixture("brushset-3-good-brushes-last-record-cut.RES");
    const Bytes unknownRepro = Fixture("brushset-only-unknown-records.RES");
    ASSERT_EQ(cutRepro.size(), 502u);
    ASSERT_EQ(unknownRepro.size(), 1440u);
    const std::string partly =
        " is damaged: the brushes read are used, and the file is kept until they change.";
    const std::string none =
        " holds no brush: the stock brushes are used, and the file is kept until they change.";
    struct Case {
        const char* what;
        Bytes set;
        std::vector<int32_t> sides; // empty: the 14 stock brushes
        std::string said;
        // What the set holds besides its brushes once it is written, and before which brush.
        Bytes kept;
        size_t keptBefore;
    };
    const std::vector<Case> cases = {
        {"the last record cut short", Part(three, 0, three.size() - 10), {3, 4}, partly, {}, 0},
        {"a size past the file's end", sizePastTheEnd, {3}, partly, {}, 0},
        {"a brush record that is not finite", notFinite, {3, 5}, partly,
         Part(notFinite, 144, 288), 1},
        {"the first record cut short", Part(three, 0, 100), {}, none, {}, 0},
        {"three brushes and a fourth cut short", cutRepro, {32, 32, 32}, partly, {}, 0},
        {"only records of another tag", unknownRepro, {}, none, unknownRepro, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSet(c.set);
        desk->SetMessage(OSIString());
        const int beeps = HostBeepCount();
        BrushPalette::LoadBrushes();
        if (c.sides.empty())
            EXPECT_EQ(Brush::Count(), Brush::kStockCount);
        else
            EXPECT_EQ(Sides(), c.sides);
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        ExpectMessageNames("", SetPath(), c.said);
        // Unchanged, the set is not written: the file stays as it is.
        BrushPalette::SaveBrushes();
        EXPECT_EQ(ReadSet(), c.set);
        // A brush made: the set is written, with the records that gave no brush in their place.
        Brush::Create()->segments = 9;
        Bytes want = ListRecords(dir);
        ASSERT_EQ(Part(want, want.size() - 144, want.size()), nine);
        want.insert(want.begin() + long(c.keptBefore * 144), c.kept.begin(), c.kept.end());
        BrushPalette::SaveBrushes();
        EXPECT_EQ(ReadSet(), want);
        BrushPalette::DiscardBrushes();
    }
    // A sound set says nothing.
    WriteSet(three);
    desk->SetMessage(OSIString());
    const int beeps = HostBeepCount();
    BrushPalette::LoadBrushes();
    EXPECT_EQ(Sides(), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(HostBeepCount(), beeps);
    EXPECT_EQ(desk->GetMessage().Std(), "");
}

} // namespace
