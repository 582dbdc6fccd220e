// The plug-ins' buffered file layer: the buffer's edges, back-patches, appends, cuts, the
// byte-order savers and loaders, and refused requests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plugins/sdk/PIFileRef.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace {

class FileLayerTest : public ::testing::Test {
protected:
    // Mode 0 reads and needs an existing file. Mode 1 writes, makes a missing file and keeps the
    // bytes of an existing one. Mode 3 also writes, but starts at the end.
    PIFileRef* Open(const std::string& name, int32_t mode) {
        file_ = PlugInFile(dir_.File(name));
        return PIOpenFile(&file_, mode);
    }
    TempDir dir_;
    // PIOpenFile gets this record's address, so it is a member that outlives Open. The next Open
    // overwrites it, and the tests therefore close one file before they open another.
    PIFile file_{};
};

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // i * 7 alone repeats every 256 bytes, so data displaced by a whole buffer would look right.
    // The i / 251 term breaks that: bytes 65536 apart differ by 5 or 6. The seed keeps old and new
    // contents apart.
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + seed + i / 251);
    return v;
}

TEST_F(FileLayerTest, AnEmptyFileOpensAndItsFirstReadIsTheEnd) {
    dir_.Write("empty", {});
    PIFileRef* f = Open("empty", 0);
    ASSERT_NE(f, nullptr);
    uint8_t byte = 0x5A;
    EXPECT_EQ(PILoadBytes(f, &byte, 1), kPIFileEnd);
    // A request for no bytes succeeds even at the end, where a request for one does not.
    EXPECT_EQ(PILoadBytes(f, &byte, 0), 0);
    EXPECT_EQ(PIGetFilePos(f), 0);
    EXPECT_EQ(PICloseFile(f), 0);
}

TEST_F(FileLayerTest, OpeningForReadingNeedsTheFileAndWritingMakesIt) {
    EXPECT_EQ(Open("missing", 0), nullptr);
    PIFileRef* f = Open("made", 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PIGetFileLen(f), 0);
    EXPECT_EQ(PICloseFile(f), 0);
    // Opening for writing and closing again is enough to leave an empty file behind.
    EXPECT_TRUE(dir_.Read("made").empty());
    PIFile folder = PlugInFile(dir_.Path());
    EXPECT_EQ(PIOpenFile(&folder, 1), nullptr) << "a folder is no file";
}

// Reached by writing up to 65533, or by moving there in a new file (a hole of zeros).
TEST_F(FileLayerTest, FourBytesAt65533MakeA65537ByteFile) {
    // 65533 is 3 short of the 65536 bytes of a buffer, so a write of four bytes has to cross the
    // edge.
    const std::vector<uint8_t> head = Pattern(65533, 4);
    for (const bool written : {true, false}) {
        PIFileRef* f = Open(written ? "written" : "moved", 1);
        ASSERT_NE(f, nullptr);
        if (written)
            ASSERT_EQ(PISaveBytes(f, head.data(), int32_t(head.size())), 0);
        else
            ASSERT_EQ(PISetFilePos(f, 0, 65533), 0);
        const uint8_t four[4] = {1, 2, 3, 4};
        ASSERT_EQ(PISaveBytes(f, four, 4), 0);
        // Three bytes filled the first buffer; the fourth went into one reloaded at 65536.
        if (written) {
            EXPECT_EQ(f->bufferStart, 65536);
        }
        EXPECT_EQ(PIGetFilePos(f), 65537);
        EXPECT_EQ(PIGetFileLen(f), 65537);
        // Cuts at the current position, 65537, which is already the file's end, so the cut must
        // take nothing away.
        ASSERT_EQ(PISetFileEOF(f), 0);
        ASSERT_EQ(PICloseFile(f), 0);
        std::vector<uint8_t> expected = written ? head : std::vector<uint8_t>(65533, 0);
        expected.insert(expected.end(), four, four + 4);
        EXPECT_EQ(dir_.Read(written ? "written" : "moved"), expected);
    }
}

// Chunk writers go back to patch sizes: once inside the buffer, once before its start.
TEST_F(FileLayerTest, BackPatchesGiveTheFileOfOneWholeBuffer) {
    std::vector<uint8_t> expected = Pattern(200000, 3);
    PIFileRef* f = Open("patched", 1);
    ASSERT_NE(f, nullptr);
    // 65536 is no multiple of 1000, so some of these writes begin in one buffer and finish in the
    // next.
    for (size_t at = 0; at < expected.size(); at += 1000)
        ASSERT_EQ(PISaveBytes(f, expected.data() + at, 1000), 0);
    // The first patch goes to byte 100. If the buffer still began at or before it, the case of a
    // patch ahead of the buffer would not be tested.
    ASSERT_GT(f->bufferStart, 100);
    const uint8_t size[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    for (const int32_t back : {100, 199990}) { // before the buffer's start, inside the buffer
        ASSERT_EQ(PISetFilePos(f, 0, back), 0);
        ASSERT_EQ(PISaveBytes(f, size, 4), 0);
        std::memcpy(expected.data() + back, size, 4);
        // Back to the end, so that writing goes on where it stopped. Without this the tail would
        // start at 199994 after the second patch and overwrite the last six bytes.
        ASSERT_EQ(PISetFilePos(f, 0, 200000), 0);
    }
    // Longer than one buffer, so this single call also has to pass an edge after the jumps.
    const std::vector<uint8_t> tail = Pattern(70000, 9);
    ASSERT_EQ(PISaveBytes(f, tail.data(), int32_t(tail.size())), 0);
    expected.insert(expected.end(), tail.begin(), tail.end());
    ASSERT_EQ(PISetFileEOF(f), 0);
    ASSERT_EQ(PICloseFile(f), 0);
    EXPECT_EQ(dir_.Read("patched"), expected);
}

TEST_F(FileLayerTest, TheEndLessNothingThenAWriteAppends) {
    const std::vector<uint8_t> old = Pattern(70000, 1);
    for (const int32_t mode : {1, 3}) {
        // Written anew for each mode, since the round before left the file three bytes longer.
        dir_.Write("log", old);
        PIFileRef* f = Open("log", mode);
        ASSERT_NE(f, nullptr);
        if (mode == 1) {
            // Mode 2 counts back from the end, so 0 means the end itself. Opening mode 3 is there
            // already and needs no move.
            ASSERT_EQ(PISetFilePos(f, 2, 0), 0);
        }
        EXPECT_EQ(PIGetFilePos(f), 70000) << "mode " << mode;
        ASSERT_EQ(PISaveBytes(f, "abc", 3), 0);
        ASSERT_EQ(PICloseFile(f), 0);
        std::vector<uint8_t> expected = old;
        expected.insert(expected.end(), {'a', 'b', 'c'});
        EXPECT_EQ(dir_.Read("log"), expected) << "mode " << mode;
    }
}

TEST_F(FileLayerTest, TheCutEndsAnOlderLongerFileWhereTheWritingEnded) {
    dir_.Write("old", Pattern(100000, 5));
    PIFileRef* f = Open("old", 1);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(PISaveBytes(f, "new", 3), 0);
    // Opening kept the old 100000 bytes. Without the cut the file would keep that length, with
    // only its first three bytes replaced.
    ASSERT_EQ(PISetFileEOF(f), 0);
    EXPECT_EQ(PIGetFileLen(f), 3);
    ASSERT_EQ(PICloseFile(f), 0);
    EXPECT_EQ(dir_.Read("old"), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

TEST_F(FileLayerTest, ReadsDeliverWhatIsThereAndStopAtTheEnd) {
    const std::vector<uint8_t> bytes = Pattern(70003, 2);
    dir_.Write("data", bytes);
    PIFileRef* f = Open("data", 0);
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> got(70010, 0);
    // From 65530 the read takes 6 bytes before the edge at 65536 and 94 behind it.
    ASSERT_EQ(PISetFilePos(f, 0, 65530), 0);
    EXPECT_EQ(PILoadBytes(f, got.data(), 100), 0) << "across the buffer's end";
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 100),
              std::vector<uint8_t>(bytes.begin() + 65530, bytes.begin() + 65630));
    ASSERT_EQ(PISetFilePos(f, 0, 70000), 0);
    // Only 3 of the 8 bytes exist. The call reports the end but still delivers those 3, so a
    // caller that sees kPIFileEnd may have received part of its data.
    EXPECT_EQ(PILoadBytes(f, got.data(), 8), kPIFileEnd);
    EXPECT_EQ(PIGetFilePos(f), 70003) << "the position rests on the first byte not read";
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 3),
              std::vector<uint8_t>(bytes.end() - 3, bytes.end()));
    EXPECT_EQ(PICloseFile(f), 0);
}

TEST_F(FileLayerTest, ImpossibleRequestsAreRefusedAndThePositionKept) {
    dir_.Write("data", Pattern(100, 0));
    PIFileRef* f = Open("data", 1);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(PISetFilePos(f, 0, 10), 0);
    // Nines mark the array, so a refused read that touched it would show.
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(PILoadBytes(f, out, -4), 1) << "a negative count";
    EXPECT_EQ(out[0], 9);
    // Mode 1 counts from the current position: 10 - 11 is -1.
    EXPECT_EQ(PISetFilePos(f, 1, -11), 1) << "before the start";
    // The offset is taken off the end, so this asks for 100 + INT32_MAX, more than an int32_t
    // position can hold.
    EXPECT_EQ(PISetFilePos(f, 2, -INT32_MAX), 1) << "past 2 GB";
    EXPECT_EQ(PIGetFilePos(f), 10);
    // The result is 0 here, so the return value alone does not tell a caller that nothing moved.
    EXPECT_EQ(PISetFilePos(f, 9, 50), 0) << "an unknown mode leaves the position";
    EXPECT_EQ(PIGetFilePos(f), 10);
    // Moving far past the end is allowed and does not lengthen the file; it only brings the next
    // write within 2 bytes of the limit.
    ASSERT_EQ(PISetFilePos(f, 0, INT32_MAX - 2), 0);
    EXPECT_EQ(PISaveBytes(f, out, 4), 1) << "a write past 2 GB";
    EXPECT_EQ(PISaveBytes(f, out, -1), 0) << "a negative write writes nothing";
    // Neither the far move nor the refused write has changed the length.
    EXPECT_EQ(PIGetFileLen(f), 100);
    EXPECT_EQ(PICloseFile(f), 0);
}

// The integer savers share this signature: even those that write one or two bytes take a whole
// int32_t.
struct SaverCase {
    const char* name;
    int32_t (*save)(PIFileRef*, int32_t);
    int32_t value;
    std::vector<uint8_t> bytes;
};

TEST_F(FileLayerTest, SaversWriteTheirByteOrders) {
    // Mac savers put the high byte first, Win savers the low byte. The narrow ones keep the low
    // bytes of the value: 0x123456 becomes 34 56 or 56 34. The rows with -2 pin the two's
    // complement form.
    const SaverCase cases[] = {
        {"CharMac", PISaveCharMac, 0x1234, {0x34}},
        {"ShortMac", PISaveShortMac, 0x123456, {0x34, 0x56}},
        {"IntMac", PISaveIntMac, 0x12345678, {0x12, 0x34, 0x56, 0x78}},
        {"IntMac -2", PISaveIntMac, -2, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"CharWin", PISaveCharWin, 0x1234, {0x34}},
        {"ShortWin", PISaveShortWin, 0x123456, {0x56, 0x34}},
        {"IntWin", PISaveIntWin, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {"IntWin -2", PISaveIntWin, -2, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const SaverCase& c : cases) {
        PIFileRef* f = Open("saved", 1);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(c.save(f, c.value), 0);
        // The rows reuse one file, and opening it keeps the old bytes. Without this cut the single
        // byte of CharWin would be followed by three left from IntMac -2.
        ASSERT_EQ(PISetFileEOF(f), 0);
        ASSERT_EQ(PICloseFile(f), 0);
        EXPECT_EQ(dir_.Read("saved"), c.bytes) << c.name;
    }
    // 2.5 is 0x40200000 as an IEEE single, so the two savers differ only in the order of its four
    // bytes.
    struct FloatCase {
        int32_t (*save)(PIFileRef*, float);
        std::vector<uint8_t> bytes;
    } floats[] = {{PISaveFloatMac, {0x40, 0x20, 0x00, 0x00}},
                  {PISaveFloatWin, {0x00, 0x00, 0x20, 0x40}}};
    for (const FloatCase& c : floats) {
        PIFileRef* f = Open("saved", 1);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(c.save(f, 2.5f), 0);
        ASSERT_EQ(PISetFileEOF(f), 0);
        ASSERT_EQ(PICloseFile(f), 0);
        EXPECT_EQ(dir_.Read("saved"), c.bytes);
    }
}

TEST_F(FileLayerTest, LoadersDeliverHostOrder) {
    dir_.Write("bytes", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    struct Case {
        int32_t (*load)(PIFileRef*, void*);
        int size;
        uint64_t value;
    } cases[] = {
        {PILoad1Mac, 1, 0x01},       {PILoad2Mac, 2, 0x0102},
        {PILoad4Mac, 4, 0x01020304}, {PILoad8Mac, 8, 0x0102030405060708ull},
        {PILoad1Win, 1, 0x01},       {PILoad2Win, 2, 0x0201},
        {PILoad4Win, 4, 0x04030201},
    };
    for (const Case& c : cases) {
        PIFileRef* f = Open("bytes", 0);
        ASSERT_NE(f, nullptr);
        // The loaders of fewer than 8 bytes fill only the front of out, so the rest must be zero
        // beforehand. Comparing the whole integer then works on a little-endian host, where the
        // front holds the low bytes.
        uint64_t out = 0;
        EXPECT_EQ(c.load(f, &out), 0);
        EXPECT_EQ(out, c.value) << c.size << " bytes";
        EXPECT_EQ(PIGetFilePos(f), c.size);
        EXPECT_EQ(PICloseFile(f), 0);
    }
    PIFileRef* f = Open("bytes", 0);
    ASSERT_NE(f, nullptr);
    double d;
    // Four of the eight bytes are left from here, too few for a double.
    ASSERT_EQ(PISetFilePos(f, 0, 4), 0);
    EXPECT_EQ(PILoad8Mac(f, &d), kPIFileEnd) << "past the end";
    EXPECT_EQ(PICloseFile(f), 0);
}

TEST_F(FileLayerTest, TextSaversWriteCharactersOnly) {
    PIFileRef* f = Open("text", 1);
    ASSERT_NE(f, nullptr);
    PIString s{};
    // The length decides what is written, not the text: six characters are copied in and only
    // "abc" may reach the file.
    s.length = 3;
    std::memcpy(s.text, "abcdef", 6);
    ASSERT_EQ(PISaveTextCString(f, "v "), 0);
    ASSERT_EQ(PISaveTextFloat(f, -0.25f, 3), 0);
    ASSERT_EQ(PISaveTextCString(f, " "), 0);
    ASSERT_EQ(PISaveTextInt(f, -42), 0);
    ASSERT_EQ(PISaveTextPIString(f, &s), 0);
    ASSERT_EQ(PICloseFile(f), 0);
    const std::vector<uint8_t> bytes = dir_.Read("text");
    // Nothing is added between or after the pieces, neither a blank nor a terminating zero, so -42
    // and abc touch. The float shows its three decimals as -0.250.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "v -0.250 -42abc");
}

} // namespace
