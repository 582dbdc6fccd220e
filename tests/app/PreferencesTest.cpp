// Preferences in PREF 128: the stored layout and sizes, round trips, the desk and tool tips
// following them, and damaged files that load the defaults for whatever they could not give.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "app/prefs/Preferences.h"
#include "platform/draw/OSIContext.h"
#include "platform/events/OSIToolTip.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/display/DisplaySettings.h"
#include "scene/document/Project.h"
#include "tests/app/AppFixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Reads a big-endian word. The bytes are widened to unsigned before shifting, since a byte of 0x80
// or more shifted by 24 would not fit a signed int. The caller must have four bytes left at this
// offset.
uint32_t Word(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void Put(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
// The size is written as given and not derived from the words, so a test can build records whose
// header disagrees with their contents.
void PutRecord(Bytes& b, OSIType tag, int32_t size, std::initializer_list<uint32_t> words) {
    Put(b, tag);
    Put(b, uint32_t(size));
    for (uint32_t w : words)
        Put(b, w);
}
// Copies the bytes because reading a float through an integer pointer is undefined in C++.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct Record {
    OSIType tag;
    size_t start, end; // the whole record, header included
};

// The records of a stored file, walked here by its documented layout.
std::vector<Record> Records(const Bytes& b) {
    std::vector<Record> r;
    for (size_t at = 0; at + 8 <= b.size();) {
        // A record is an eight-byte header, tag and size, followed by size bytes; the size does
        // not count the header. A four-byte value thus takes 12 bytes.
        const size_t end = at + 8 + Word(b, at + 4);
        r.push_back({Word(b, at), at, end});
        // Stops after END has been added, so the list includes it and nothing behind it is taken
        // for a record.
        if (Word(b, at) == "END "_4cc) break;
        at = end;
    }
    return r;
}

class PreferencesTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        // The preferences are a global shared by all tests, so each one starts from fresh
        // defaults.
        gPreferences = Preferences();
    }
    void TearDown() override {
        // Ends any redirection first, in case a test stopped before it could do so itself.
        OSIReplaceFile::SetTestStreamPath("");
        Object::DeleteScene();
        gPreferences = Preferences();
        // Applying the defaults also resets the desk, the tool tips and the display settings,
        // which live outside the record. It has to come before the base fixture takes the desk
        // down.
        gPreferences.Apply();
        AppDeskTest::TearDown();
    }
    std::string PrefPath() const { return dir.File("user/PREF/R0128.RES"); }
    Bytes Stored() const { return dir.Read("user/PREF/R0128.RES"); }
    void Store(const Bytes& b) const { dir.Write("user/PREF/R0128.RES", b); }
    // A record full of values other than the defaults.
    static void SetOthers(Preferences& p) {
        p.ONST = 2;
        p.NEWP = 5;
        p.WALL = 0x20406002;
        p.GRAD = 0;
        // These fractions are exact in binary, so they can be compared without a tolerance after a
        // round trip.
        p.COLS[0][0] = 0.25f;
        p.COLS[1][2] = 0.125f;
        p.COLS[2][1] = 1.0f;
        p.IDCM = 0;
        p.IDCC = 0;
        p.UOCW = 0;
        p.BPRW = 1;
        p.SNAP = 2.5f;
        p.WMEN = 0;
        p.TTIP = 0;
        p.TIME = 0;
        p.IWSP = 3;
        // EN3D and PROJ are left alone: the first is limited by the renderers of the run, and the
        // second is set by the tests that need a path.
        p.TICS = 2;
    }
    // Fields compared by what a file gives them.
    static bool SameValues(const Preferences& a, const Preferences& b) {
        // The colours are compared as bytes and PROJ by its path.
        return a.ONST == b.ONST && a.NEWP == b.NEWP && a.WALL == b.WALL && a.GRAD == b.GRAD &&
               std::memcmp(a.COLS, b.COLS, sizeof a.COLS) == 0 && a.IDCM == b.IDCM &&
               a.IDCC == b.IDCC && a.UOCW == b.UOCW && a.BPRW == b.BPRW && a.SNAP == b.SNAP &&
               a.WMEN == b.WMEN && a.TTIP == b.TTIP && a.EN3D == b.EN3D && a.TIME == b.TIME &&
               a.IWSP == b.IWSP && a.TICS == b.TICS && a.PROJ.GetPath() == b.PROJ.GetPath();
    }
};
} // namespace

TEST_F(PreferencesTest, NoFileGivesTheDefaultsAndTheirBackdrop) {
    // Start from settings that differ from the defaults, so the checks below show that Load
    // applied them even though it returns an error.
    desk->SetBackground(0x888888FF);
    desk->SetGradient(0);
    OSIEnableToolTips(0);
    EXPECT_EQ(gPreferences.Load(), kOSIErrOpen);
    EXPECT_EQ(desk->GetBackground(), 0x14141404u); // solid grey 20
    EXPECT_EQ(desk->GetGradient(), 1);
    EXPECT_EQ(OSIToolTipsEnabled(), 1);
    const DisplaySettings& display = GetDisplaySettings();
    EXPECT_EQ(display.modelColour.r, 154.0f / 255.0f);
    EXPECT_TRUE(display.lowDetailInModelViews);
}

TEST_F(PreferencesTest, StoredLayoutAndSizes) {
    // Save takes the backdrop, gradient and tool tips from the live desk, so the defaults must be
    // applied there before the file can hold them.
    gPreferences.Apply();
    ASSERT_EQ(gPreferences.Save(), kOSINoErr);
    Bytes b = Stored();
    // Fifteen four-byte records of 12 bytes make 180, COLS takes 8 + 36 = 44, and END is a bare
    // header of 8: 232 in all.
    ASSERT_EQ(b.size(), 232u);
    const std::vector<OSIType> order = {"ONST"_4cc, "IWSP"_4cc, "NEWP"_4cc, "WALL"_4cc, "GRAD"_4cc,
                                        "COLS"_4cc, "IDCM"_4cc, "IDCC"_4cc, "UOCW"_4cc, "BPRW"_4cc,
                                        "SNAP"_4cc, "WMEN"_4cc, "TTIP"_4cc, "EN3D"_4cc, "TIME"_4cc,
                                        "TICS"_4cc, "END "_4cc};
    std::vector<OSIType> tags;
    for (const Record& r : Records(b))
        tags.push_back(r.tag);
    EXPECT_EQ(tags, order);
    // The fixed offsets follow from the order above: the first value lies behind its 8-byte
    // header, and WALL, the fourth record, starts at 3 * 12 = 36 with its value at 44.
    EXPECT_EQ(Word(b, 8), 1u);                     // ONST
    EXPECT_EQ(Word(b, 44), 0x14141404u);           // WALL
    // Nine floats, three colours of three components, at four bytes each.
    EXPECT_EQ(Word(b, 64), 36u);                   // COLS size
    EXPECT_EQ(Word(b, 68), Bits(154.0f / 255.0f)); // COLS colour 0 red
    EXPECT_EQ(Word(b, 160), Bits(7.0f));           // SNAP
    // The fuzz seeds were written from the documented layout by a separate script.
    const auto seed = [](const std::string& name) {
        std::ifstream in(SourceDir() + "/fuzz/corpus/prefs/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(b, seed("defaults"));

    // With a document open, its path follows, zero-padded to the whole buffer.
    Project* project = Project::Get();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->documentFile.SetPath(std::string("/home/artist/Head.cmf")), kOSINoErr);
    ASSERT_EQ(gPreferences.Save(), kOSINoErr);
    b = Stored();
    // The 232 bytes from before plus a header of 8 and a path buffer of 256. PROJ goes in front of
    // END and so starts at 224, where END was.
    ASSERT_EQ(b.size(), 496u);
    EXPECT_EQ(Word(b, 224), "PROJ"_4cc);
    EXPECT_EQ(Word(b, 228), 256u);
    // The path is stored with its length in the first byte, 21 here, and the characters from the
    // next byte on.
    EXPECT_EQ(b[232], 21);
    EXPECT_EQ(std::string(b.begin() + 233, b.begin() + 254), "/home/artist/Head.cmf");
    // The buffer ends at 232 + 256 = 488. Checking the rest for zeros makes sure no stale memory
    // is written, which would also make files differ from run to run.
    for (size_t i = 254; i < 488; ++i)
        ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(Word(b, 488), "END "_4cc);
    EXPECT_EQ(b, seed("with-document"));

    // Saving over it with no document leaves the shorter file.
    Object::DeleteScene();
    ASSERT_EQ(Project::Instance(), nullptr);
    ASSERT_EQ(gPreferences.Save(), kOSINoErr);
    // Back to 232 bytes: the longer file is replaced as a whole, with no tail of the old one left.
    EXPECT_EQ(Stored().size(), 232u);
}

TEST_F(PreferencesTest, WriteReadWriteIsByteIdentical) {
    ASSERT_NE(Project::Get(), nullptr);
    // The document and the PROJ field get the same path, so the path written from the open
    // document matches the field compared after loading.
    ASSERT_EQ(Project::Get()->documentFile.SetPath(std::string("/tmp/a b/c.cmf")), kOSINoErr);
    SetOthers(gPreferences);
    ASSERT_EQ(gPreferences.PROJ.SetPath(std::string("/tmp/a b/c.cmf")), kOSINoErr);
    gPreferences.Apply(); // the desk and tool tips hold what is saved
    ASSERT_EQ(gPreferences.Save(), kOSINoErr);
    const Bytes first = Stored();
    const Preferences written = gPreferences;
    // Reset before loading, so a value that the file failed to supply would show up as a default.
    gPreferences = Preferences();
    ASSERT_EQ(gPreferences.Load(), kOSINoErr);
    EXPECT_TRUE(SameValues(gPreferences, written));
    EXPECT_EQ(gPreferences.PROJ.PathStd(), "/tmp/a b/c.cmf");
    EXPECT_EQ(desk->GetBackground(), 0x20406002u);
    EXPECT_EQ(desk->GetGradient(), 0);
    EXPECT_EQ(OSIToolTipsEnabled(), 0);
    EXPECT_EQ(GetDisplaySettings().modelColour.r, 0.25f);
    EXPECT_FALSE(GetDisplaySettings().lowDetailInCameraViews);
    ASSERT_EQ(gPreferences.Save(), kOSINoErr);
    // Saving again covers the desk and tool tips as well: they are read back from the live state,
    // so Load must have applied them exactly.
    EXPECT_EQ(Stored(), first);
}

TEST_F(PreferencesTest, SaveTakesTheDeskAndToolTipsAsTheyAre) {
    desk->SetBackground(0x11223309); // pattern 9 acts as the solid colour
    desk->SetGradient(0);
    OSIEnableToolTips(0);
    // Set against the live state on purpose: the record says tool tips are on while they are in
    // fact off.
    gPreferences.TTIP = 1;
    ASSERT_EQ(gPreferences.Save(), kOSINoErr);
    const Bytes b = Stored();
    // The desk reports pattern 4 for the 9 it was given, and the colour bytes are untouched.
    EXPECT_EQ(Word(b, 44), 0x11223304u); // WALL
    EXPECT_EQ(Word(b, 56), 0u);          // GRAD
    EXPECT_EQ(Word(b, 176), "TTIP"_4cc);
    // The file gets the live state and not the field.
    EXPECT_EQ(Word(b, 184), 0u);
    EXPECT_EQ(gPreferences.WALL, 0x11223304u); // refreshed from the desk
    EXPECT_EQ(gPreferences.TTIP, 1);           // not refreshed
}

TEST_F(PreferencesTest, AFailedSaveLeavesTheOldFile) {
    ASSERT_EQ(gPreferences.Save(), kOSINoErr);
    const Bytes before = Stored();
    // Changes a value, so a save that went through after all would alter the bytes compared below.
    gPreferences.ONST = 0;
    // On Linux, writes to /dev/full fail as if the disk were full, so the save breaks while
    // writing and not while opening.
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    EXPECT_NE(gPreferences.Save(), kOSINoErr);
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_EQ(Stored(), before);
}

TEST_F(PreferencesTest, EveryCutLoadsWhatCameBeforeIt) {
    ASSERT_NE(Project::Get(), nullptr);
    ASSERT_EQ(Project::Get()->documentFile.SetPath(std::string("/x/y.cmf")), kOSINoErr);
    SetOthers(gPreferences);
    ASSERT_EQ(gPreferences.PROJ.SetPath(std::string("/x/y.cmf")), kOSINoErr);
    gPreferences.Apply();
    ASSERT_EQ(gPreferences.Save(), kOSINoErr);
    const Preferences full = gPreferences;
    const Bytes b = Stored();
    const std::vector<Record> records = Records(b);
    // Tries each length from the empty file up to one byte short of the whole; the whole file is
    // left out because it loads without error.
    for (size_t n = 0; n < b.size(); ++n) {
        Store(Bytes(b.begin(), b.begin() + long(n)));
        gPreferences = Preferences();
        // Even a cut that spares every value must fail, because END is then incomplete.
        EXPECT_NE(gPreferences.Load(), kOSINoErr) << n;
        // A record fully inside the cut gives its value; the others keep their defaults.
        Preferences expected;
        for (const Record& r : records) {
            // end is the offset just past the record, so ONST, bytes 0 to 11, counts from a cut of
            // 12 on but not at 11. Records are in file order, so none after the first incomplete
            // one can fit.
            if (r.end > n) break;
            if (r.tag == "COLS"_4cc) std::memcpy(expected.COLS, full.COLS, sizeof full.COLS);
            if (r.tag == "PROJ"_4cc) expected.PROJ = full.PROJ;
            // The list needs tuples of one single type, so it takes only the int32_t fields; WALL
            // and SNAP have other types and are handled below.
            for (auto [tag, field, value] : {std::tuple{"ONST"_4cc, &expected.ONST, full.ONST},
                                             std::tuple{"IWSP"_4cc, &expected.IWSP, full.IWSP},
                                             std::tuple{"NEWP"_4cc, &expected.NEWP, full.NEWP},
                                             std::tuple{"GRAD"_4cc, &expected.GRAD, full.GRAD},
                                             std::tuple{"IDCM"_4cc, &expected.IDCM, full.IDCM},
                                             std::tuple{"TICS"_4cc, &expected.TICS, full.TICS}})
                if (r.tag == tag) *field = value;
            if (r.tag == "WALL"_4cc) expected.WALL = full.WALL;
            if (r.tag == "SNAP"_4cc) expected.SNAP = full.SNAP;
        }
        EXPECT_EQ(gPreferences.ONST, expected.ONST) << n;
        EXPECT_EQ(gPreferences.IWSP, expected.IWSP) << n;
        EXPECT_EQ(gPreferences.NEWP, expected.NEWP) << n;
        EXPECT_EQ(gPreferences.WALL, expected.WALL) << n;
        EXPECT_EQ(gPreferences.GRAD, expected.GRAD) << n;
        EXPECT_EQ(std::memcmp(gPreferences.COLS, expected.COLS, sizeof expected.COLS), 0) << n;
        EXPECT_EQ(gPreferences.IDCM, expected.IDCM) << n;
        EXPECT_EQ(gPreferences.SNAP, expected.SNAP) << n;
        EXPECT_EQ(gPreferences.TICS, expected.TICS) << n;
        EXPECT_EQ(gPreferences.PROJ.GetPath(), expected.PROJ.GetPath()) << n;
        // The desk follows what was loaded.
        EXPECT_EQ(desk->GetBackground(), expected.WALL) << n;
    }
}

TEST_F(PreferencesTest, DamagedRecords) {
    // Renderers count from 0, so the count itself is the first index out of range.
    const uint32_t en3dLimit = uint32_t(OSIContext::CountRenderers());
    struct Case {
        const char* what;
        Bytes bytes;
        OSIErr status;
        // The expected values after loading. Where a case supplies nothing usable these are the
        // defaults: ONST 1, NEWP 6, TICS 1 and EN3D 0.
        int32_t onst, newp, tics, en3d;
        uint32_t wall;
    };
    // Runs the parts in order, each appending its record to the same buffer.
    auto file = [](std::initializer_list<std::function<void(Bytes&)>> parts) {
        Bytes b;
        for (const auto& p : parts)
            p(b);
        return b;
    };
    auto rec = [](OSIType tag, int32_t size, std::initializer_list<uint32_t> words) {
        // The lambda copies the initializer_list but not the words it refers to, which last only
        // until the end of the caller's full expression. Parts must therefore be run by file() in
        // the same expression that makes them.
        return std::function<void(Bytes&)>([=](Bytes& b) { PutRecord(b, tag, size, words); });
    };
    // Can be kept in a variable because its list is empty and refers to no words.
    const auto end = rec("END "_4cc, 0, {});
    // A wrong or negative size gives kOSIErrOpen, but only the negative one ends the walk, as
    // there is no telling where the next record starts. After the wrong sizes TICS is still read
    // as 0. Running out of bytes before END gives kOSIErrEOF. In each case the values already read
    // are kept.
    const Case cases[] = {
        {"unknown tag of 12 bytes between NEWP and WALL",
         file({rec("ONST"_4cc, 4, {0}), rec("NEWP"_4cc, 4, {1}), rec("XTRA"_4cc, 12, {7, 8, 9}),
               rec("WALL"_4cc, 4, {0x30303004}), end}),
         kOSINoErr, 0, 1, 1, 0, 0x30303004},
        {"a value of the wrong size is stepped over",
         file({rec("ONST"_4cc, 8, {0, 2}), rec("NEWP"_4cc, 0, {}), rec("TICS"_4cc, 4, {0}), end}),
         kOSIErrOpen, 1, 6, 0, 0, 0x14141404},
        {"negative size stops the walk",
         file({rec("ONST"_4cc, 4, {2}), rec("ZZZZ"_4cc, -8, {}), rec("TICS"_4cc, 4, {2}), end}),
         kOSIErrOpen, 2, 6, 1, 0, 0x14141404},
        {"size past the end", file({rec("ONST"_4cc, 4, {0}), rec("XTRA"_4cc, 100, {1, 2})}),
         kOSIErrEOF, 0, 6, 1, 0, 0x14141404},
        {"no END record", file({rec("TICS"_4cc, 4, {0})}), kOSIErrEOF, 1, 6, 0, 0, 0x14141404},
        {"nothing after END is read", file({rec("TICS"_4cc, 4, {2}), end, rec("TICS"_4cc, 4, {0})}),
         kOSINoErr, 1, 6, 2, 0, 0x14141404},
        {"a renderer this run lacks", file({rec("EN3D"_4cc, 4, {en3dLimit}), end}), kOSINoErr, 1, 6,
         1, 0, 0x14141404},
        {"a negative renderer", file({rec("EN3D"_4cc, 4, {0xFFFFFFFF}), end}), kOSINoErr, 1, 6, 1,
         0, 0x14141404},
        {"a repeated tag: the last wins",
         file({rec("ONST"_4cc, 4, {0}), rec("ONST"_4cc, 4, {2}), end}), kOSINoErr, 2, 6, 1, 0,
         0x14141404},
        {"a pattern past the last", file({rec("WALL"_4cc, 4, {0x11223309}), end}), kOSINoErr, 1, 6,
         1, 0, 0x11223309},
        {"empty file", {}, kOSIErrEOF, 1, 6, 1, 0, 0x14141404},
    };
    for (const Case& c : cases) {
        Store(c.bytes);
        // Load fills only what the file supplies, so values from the previous case would otherwise
        // remain.
        gPreferences = Preferences();
        EXPECT_EQ(gPreferences.Load(), c.status) << c.what;
        EXPECT_EQ(gPreferences.ONST, c.onst) << c.what;
        EXPECT_EQ(gPreferences.NEWP, c.newp) << c.what;
        EXPECT_EQ(gPreferences.TICS, c.tics) << c.what;
        // A renderer index outside the range of this run leaves 0 and is not counted as an error.
        EXPECT_EQ(gPreferences.EN3D, c.en3d) << c.what;
        // The field keeps the stored word as it is, 0x11223309 included; only the desk limits the
        // pattern, 9 becoming 4.
        EXPECT_EQ(gPreferences.WALL, c.wall) << c.what;
        // The desk keeps the pattern within its range.
        EXPECT_EQ(desk->GetBackground() & 0xFF, std::min<uint32_t>(c.wall & 0xFF, 4)) << c.what;
    }
}

TEST_F(PreferencesTest, TwoColourRecordsTheSecondWins) {
    Bytes b;
    PutRecord(b, "COLS"_4cc, 36, {Bits(0.1f), 0, 0, 0, 0, 0, 0, 0, 0});
    // The second record replaces all nine floats and not just those that differ. Its last word is
    // element 3 * 2 + 2 = 8, so it lands in COLS[2][2].
    PutRecord(b, "COLS"_4cc, 36, {Bits(0.5f), Bits(0.25f), 0, 0, 0, 0, 0, 0, Bits(0.75f)});
    PutRecord(b, "END "_4cc, 0, {});
    Store(b);
    ASSERT_EQ(gPreferences.Load(), kOSINoErr);
    // 0.5, 0.25 and 0.75 are exact in float, so equality holds after the trip through bytes.
    EXPECT_EQ(gPreferences.COLS[0][0], 0.5f);
    EXPECT_EQ(gPreferences.COLS[0][1], 0.25f);
    EXPECT_EQ(gPreferences.COLS[2][2], 0.75f);
}

TEST_F(PreferencesTest, ShutdownWritesOnlyPreferencesThatWereRead) {
    OSIFile f;
    ASSERT_EQ(f.SetPath(PrefPath()), kOSINoErr);
    // This has to come first: once the call with true has written the file, its absence could no
    // longer be checked.
    frame.Shutdown(false);
    EXPECT_FALSE(f.Exists());
    frame.Shutdown(true);
    EXPECT_TRUE(f.Exists());
}
