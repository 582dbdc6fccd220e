/*
 * The tests drive the file stream against real files in a temporary folder and compare the bytes
 * on disk with an expected array. The stream tests run in four modes, buffered or not and with or
 * without the write-behind thread, and must give the same results in each. Most write through the
 * stream, close it and only then read the file from outside, since bytes may still be waiting
 * before Close. The later tests cover path building, the lookup of resources in the user and
 * program folders, and the folder walk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/io/OSIFile.h"
#include "tests/fixtures/TempDir.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Since 7 is odd, the values i * 7 + 3 run through all 256 bytes before they repeat, so data
// shifted by 1 to 255 places does not compare equal.
Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 7 + 3);
    return b;
}

// Runs every test with the 64 KB window and unbuffered, each with the file's writes made by
// the caller and by the write-behind thread.
struct FileMode {
    bool unbuffered, writeBehind;
};
// The mode switches are static and hold for the whole process, so TearDown puts both back to
// false; otherwise the plain tests would inherit the last mode.
class FileTest : public ::testing::TestWithParam<FileMode> {
protected:
    void SetUp() override {
        OSIFile::ForceUnbufferedForTesting(GetParam().unbuffered);
        OSIFile::WriteBehindForTesting(GetParam().writeBehind);
    }
    void TearDown() override {
        OSIFile::ForceUnbufferedForTesting(false);
        OSIFile::WriteBehindForTesting(false);
    }
    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but runs
    // on.
    void Name(OSIFile& f, const std::string& name) { ASSERT_EQ(f.SetPath(dir.File(name)), 0); }
    TempDir dir;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Modes, FileTest,
                         ::testing::Values(FileMode{false, false}, FileMode{true, false},
                                           FileMode{false, true}, FileMode{true, true}),
                         [](const auto& info) {
                             // The name becomes part of the test's name, so it must be unique per
                             // mode and made of letters and digits, such as UnbufferedWriteBehind.
                             return std::string(info.param.unbuffered ? "Unbuffered" : "Buffered") +
                                    (info.param.writeBehind ? "WriteBehind" : "");
                         });

TEST_P(FileTest, OpenModes) {
    OSIFile f;
    Name(f, "missing");
    // Mode 0 does not create a missing file, mode 1 does.
    EXPECT_EQ(f.Open(0), kOSIErrOpen);
    EXPECT_EQ(f.Open(1), kOSINoErr);
    EXPECT_EQ(f.Length(), 0);
    EXPECT_EQ(f.IsBuffered(), !GetParam().unbuffered);
    EXPECT_EQ(f.WriteLong(7), 0);
    EXPECT_EQ(f.Open(0), kOSINoErr); // already open: no change
    EXPECT_EQ(f.Position(), 4);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.Close(), kOSIErrOpen);
    // The closed state is reported before the null buffer matters.
    EXPECT_EQ(f.Read(nullptr, 1), kOSIErrOpen);
    // The byte calls see the closed stream too, not the window it had.
    uint8_t byte = 1;
    EXPECT_EQ(f.ReadByte(&byte), kOSIErrOpen);
    EXPECT_EQ(f.WriteByte(&byte), kOSIErrOpen);
    // The position can still be read after Close and keeps its last value.
    EXPECT_EQ(f.Position(), 4);
    // Mode 3 starts at the end of the file, here after the 4 bytes of the long written above.
    EXPECT_EQ(f.Open(3), 0);
    EXPECT_EQ(f.Position(), 4);
    OSIFile folder;
    Name(folder, "");
    EXPECT_EQ(folder.Open(0), kOSIErrOpen); // folders are not files
}

TEST_P(FileTest, SingleByteWritesReachTheDisk) {
    OSIFile f;
    Name(f, "bytes");
    ASSERT_EQ(f.Open(1), 0);
    // One byte more than 64 KB, so the last byte falls into a second window and has to reach the
    // disk from there.
    const Bytes want = Pattern(65537);
    for (uint8_t b : want)
        ASSERT_EQ(f.WriteByte(&b), 0);
    ASSERT_EQ(f.Close(), 0);
    EXPECT_EQ(dir.Read("bytes"), want);
}

// Byte by byte across several windows: reads, then overwrites from the middle on, then reads
// again; the end of the file gives end-of-file and leaves the position.
TEST_P(FileTest, SingleByteReadsAndWritesCrossTheWindows) {
    // Three windows hold 196608 bytes, so the reads reach into a fourth.
    Bytes want = Pattern(200001);
    dir.Write("bytes", want);
    OSIFile f;
    Name(f, "bytes");
    ASSERT_EQ(f.Open(2), 0);
    for (size_t i = 0; i < want.size(); ++i) {
        uint8_t b = 0;
        ASSERT_EQ(f.ReadByte(&b), 0) << i;
        ASSERT_EQ(b, want[i]) << i;
    }
    uint8_t b = 7;
    EXPECT_EQ(f.ReadByte(&b), kOSIErrEOF);
    EXPECT_EQ(f.Position(), int32_t(want.size()));
    // 70000 lies inside the second window, which spans 65536 to 131071.
    ASSERT_EQ(f.Seek(0, 70000), 0);
    // The writes run over the old end, so one loop covers both replacing bytes and growing the
    // file, from 200001 to 205001.
    const size_t end = want.size() + 5000;
    for (size_t i = 70000; i < end; ++i) {
        const auto v = uint8_t(i * 7 + 3);
        ASSERT_EQ(f.WriteByte(&v), 0) << i;
        if (i < want.size())
            want[i] = v;
        else
            want.push_back(v);
    }
    // The length has to include bytes that may not have been written out yet.
    EXPECT_EQ(f.Length(), int32_t(want.size()));
    ASSERT_EQ(f.Seek(0, 0), 0);
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(f.ReadByte(&b), 0) << i;
        ASSERT_EQ(b, want[i]) << i;
    }
    ASSERT_EQ(f.Close(), 0);
    EXPECT_EQ(dir.Read("bytes"), want);
}

// Runs of single-byte writes mixed at random with every other call, checked after each step
// against a plain byte array: the length, the end-relative seeks, reads, truncation and copies
// all see the bytes written one at a time, and so does the file after a failed write.
TEST_P(FileTest, ByteWritesMixedWithEveryOtherCallMatchAModel) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        // Plain modulo rather than a standard distribution: mt19937 gives the same numbers
        // everywhere, distributions need not, and a failing seed and step should be repeatable. n
        // must not be 0, which is why callers pass size + 1.
        auto below = [&rng](uint32_t n) { return uint32_t(rng() % n); };
        // Starts either empty or with 70000 to 129999 bytes, more than one window.
        Bytes model = Pattern(below(2) ? 0 : 70000 + below(60000));
        dir.Write("model", model);
        OSIFile f;
        Name(f, "model");
        ASSERT_EQ(f.Open(2), 0);
        // The expected position. It stays between 0 and the model's size, because seeks are drawn
        // from that range and put adds one byte for each step past the end.
        int32_t at = 0;
        // What a write of v at the position does to the model.
        auto put = [&model, &at](uint8_t v) {
            if (size_t(at) < model.size())
                model[size_t(at)] = v;
            else
                model.push_back(v);
            ++at;
        };
        // Of the seeds 1 to 4 only 3 takes the failing branch; the others end with a normal Close.
        const bool failAtEnd = seed % 3 == 0;
        for (int step = 0; step < 200; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
            const uint32_t op = below(9);
            if (op <= 2) { // a run of single bytes, often past the end and across windows
                // About one run in four of op 0 may be up to 70000 bytes long, enough to leave a
                // window; the other runs stay within 300.
                const uint32_t n = 1 + below(op == 0 && below(4) == 0 ? 70000 : 300);
                for (uint32_t i = 0; i < n; ++i) {
                    const auto v = uint8_t(rng());
                    ASSERT_EQ(f.WriteByte(&v), 0);
                    put(v);
                }
            } else if (op == 3) {
                // One block in four may be up to 80000 bytes, larger than the window; the rest are
                // at most 100.
                const Bytes block = Pattern(1 + below(below(4) ? 100 : 80000));
                ASSERT_EQ(f.Write(block.data(), int32_t(block.size())), 0);
                for (uint8_t v : block)
                    put(v);
            } else if (op == 4) {
                // Origin 2 counts backwards from the end: 0 is the end itself and the full size is
                // the start, both of which can be drawn.
                const int32_t back = int32_t(below(uint32_t(model.size()) + 1));
                ASSERT_EQ(f.Seek(2, back), 0);
                at = int32_t(model.size()) - back;
            } else if (op == 5) {
                const int32_t to = int32_t(below(uint32_t(model.size()) + 1));
                ASSERT_EQ(f.Seek(0, to), 0);
                at = to;
            } else if (op == 6) {
                uint8_t b = 0;
                if (size_t(at) < model.size()) {
                    ASSERT_EQ(f.ReadByte(&b), 0);
                    ASSERT_EQ(b, model[size_t(at)]);
                    ++at;
                } else {
                    // At the end of the file the read fails and the position does not move, so at
                    // stays as it is.
                    ASSERT_EQ(f.ReadByte(&b), kOSIErrEOF);
                }
            } else if (op == 7) {
                const int32_t n = int32_t(below(2000));
                // One spare byte keeps the buffer from being empty when n is 0.
                Bytes got(size_t(n) + 1);
                const int32_t left = int32_t(model.size()) - at;
                // A read past the end reports end-of-file but still delivers the bytes that are
                // left and moves over them. With 5 left and n = 8, 5 bytes arrive and at grows by
                // 5.
                ASSERT_EQ(f.Read(got.data(), n), n <= left ? 0 : kOSIErrEOF);
                const int32_t read = std::min(n, left);
                ASSERT_TRUE(std::equal(got.begin(), got.begin() + read, model.begin() + at));
                at += read;
            } else if (below(8) == 0) {
                // Truncation cuts at the current position, so at becomes the new size.
                ASSERT_EQ(f.Truncate(), 0);
                model.resize(size_t(at));
            } else {
                // Another stream copies what this one holds from the position on.
                const int32_t left = int32_t(model.size()) - at;
                OSIFile copy;
                Name(copy, "copy");
                ASSERT_EQ(copy.Open(1), 0);
                // Opening in mode 1 keeps old contents, and an earlier step may have left a longer
                // copy.
                ASSERT_EQ(copy.Truncate(), 0);
                ASSERT_EQ(copy.CopyFrom(f, left), 0);
                EXPECT_EQ(copy.CopyFrom(f, 1), kOSIErrEOF);
                ASSERT_EQ(copy.Close(), 0);
                ASSERT_EQ(dir.Read("copy"), Bytes(model.begin() + at, model.end()));
                // Copying reads through f itself, so it moves f to its end; the refused extra byte
                // does not move it.
                at = int32_t(model.size());
            }
            // Both ways of asking are compared after each step, so a wrong length or position is
            // reported at the step that caused it.
            int32_t length = -1, position = -1;
            ASSERT_EQ(f.GetLength(&length), 0);
            ASSERT_EQ(f.GetPosition(&position), 0);
            ASSERT_EQ(length, int32_t(model.size()));
            ASSERT_EQ(f.Length(), int32_t(model.size()));
            ASSERT_EQ(position, at);
        }
        if (failAtEnd) {
            // What was written one byte at a time is kept when the next write fails.
            OSIFile::FailWriteForTesting(1);
            const uint8_t v = 1;
            EXPECT_EQ(f.Write(&v, 1), kOSIErrIO);
            // The failure switch is static too, so it is cleared at once, before the next seed
            // writes.
            OSIFile::FailWriteForTesting(0);
            // The failed write has closed the file, so this branch calls no Close. The model
            // leaves out the refused byte, and the comparison below expects all earlier ones on
            // disk.
            EXPECT_FALSE(f.IsOpen());
        } else {
            ASSERT_EQ(f.Close(), 0);
        }
        EXPECT_EQ(dir.Read("model"), model) << "seed " << seed;
    }
}

// Positions are 32-bit: a file grows to 2^31 - 1 bytes and no further. The write that would pass
// that fails as on a full disk (259, the file closed) and the bytes before it are kept.
TEST_P(FileTest, WritesStopAtTheLargestLength) {
    constexpr int32_t kMax = 0x7FFFFFFF;
    dir.Write("big", {});
    // Starts 6 bytes short of the limit: the long and one byte bring it to kMax - 1, with room for
    // a single byte more.
    std::filesystem::resize_file(dir.SystemFile("big"), uintmax_t(kMax) - 6); // sparse
    OSIFile f;
    Name(f, "big");
    ASSERT_EQ(f.Open(3), 0);
    EXPECT_EQ(f.WriteLong(0x01020304), 0);
    const uint8_t five = 5;
    EXPECT_EQ(f.WriteByte(&five), 0);
    EXPECT_EQ(f.Position(), kMax - 1);
    // Two bytes do not fit in the one place left, and neither is written: after reopening, the
    // length is still kMax - 1.
    EXPECT_EQ(f.WriteShort(0x0607), kOSIErrIO);
    EXPECT_FALSE(f.IsOpen());
    ASSERT_EQ(f.Open(3), 0);
    EXPECT_EQ(f.Length(), kMax - 1);
    EXPECT_EQ(f.WriteByte(&five), 0);
    EXPECT_EQ(f.Length(), kMax);
    EXPECT_EQ(f.WriteByte(&five), kOSIErrIO);
    EXPECT_FALSE(f.IsOpen());
    ASSERT_EQ(f.Open(0), 0);
    EXPECT_EQ(f.Length(), kMax);
    ASSERT_EQ(f.Seek(2, 6), 0);
    uint8_t tail[6] = {};
    EXPECT_EQ(f.Read(tail, 6), 0);
    // The four bytes of the long, then the two single fives written before and after the refused
    // short.
    EXPECT_EQ(Bytes(tail, tail + 6), (Bytes{1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(f.Close(), 0);
}

TEST_P(FileTest, ShortReadGivesEndOfFile) {
    dir.Write("two", {0xAB, 0xCD});
    OSIFile f;
    Name(f, "two");
    ASSERT_EQ(f.Open(0), 0);
    uint8_t got[4] = {};
    // The two bytes that exist are delivered in spite of the error, and the position moves past
    // them.
    EXPECT_EQ(f.Read(got, 4), kOSIErrEOF);
    EXPECT_EQ(got[0], 0xAB);
    EXPECT_EQ(got[1], 0xCD);
    EXPECT_EQ(f.Position(), 2);
}

TEST_P(FileTest, WriteInTheMiddleKeepsTheRest) {
    const Bytes orig = Pattern(100);
    dir.Write("mid", orig);
    OSIFile f;
    Name(f, "mid");
    // Mode 1 opens an existing file without emptying it, so only bytes 10 to 13 change.
    ASSERT_EQ(f.Open(1), 0);
    ASSERT_EQ(f.Seek(0, 10), 0);
    ASSERT_EQ(f.WriteLong(-1), 0);
    ASSERT_EQ(f.Close(), 0);
    Bytes want = orig;
    for (int i = 10; i < 14; ++i)
        want[size_t(i)] = 0xFF;
    EXPECT_EQ(dir.Read("mid"), want);
}

TEST_P(FileTest, SeekRules) {
    dir.Write("hundred", Pattern(100));
    OSIFile f;
    Name(f, "hundred");
    ASSERT_EQ(f.Open(0), 0);
    EXPECT_EQ(f.Seek(2, 4), 0);
    // 100 - 4: an offset from the end is given as a positive count backwards.
    EXPECT_EQ(f.Position(), 96);
    uint8_t b;
    ASSERT_EQ(f.ReadByte(&b), 0);
    EXPECT_EQ(b, Pattern(100)[96]);
    EXPECT_EQ(f.Seek(1, -7), 0);
    // The byte read moved the position to 97, and 97 - 7 = 90.
    EXPECT_EQ(f.Position(), 90);
    // Outside the file: refused, position kept, file still open.
    EXPECT_EQ(f.Seek(0, -1), kOSIErrEOF);
    EXPECT_EQ(f.Seek(0, 101), kOSIErrEOF);
    EXPECT_EQ(f.Seek(2, -1), kOSIErrEOF);
    // 90 + INT32_MAX does not fit in 32 bits; the seek must be refused, not wrap round to a
    // negative position.
    EXPECT_EQ(f.Seek(1, INT32_MAX), kOSIErrEOF);
    EXPECT_EQ(f.Position(), 90);
    // The end itself is a valid position, one past the last byte; only reading there fails.
    EXPECT_EQ(f.Seek(0, 100), 0);
    EXPECT_EQ(f.ReadByte(&b), kOSIErrEOF);
    // A negative count never copies.
    EXPECT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.Read(&b, -5), kOSIErrEOF);
    EXPECT_EQ(f.Position(), 0);
    EXPECT_TRUE(f.IsOpen());
}

TEST_P(FileTest, TypedValuesAreBigEndian) {
    OSIFile f;
    Name(f, "typed");
    ASSERT_EQ(f.Open(1), 0);
    const uint8_t byte = 0x5A;
    int32_t longs[3] = {1, -2, 0x10203040};
    OSIPoint p;
    p.Set(-3, 4);
    OSIRect r;
    r.Set(1, 2, 3, 4);
    OSIString s("hi");
    ASSERT_EQ(f.WriteFloat(1.0f), 0);
    ASSERT_EQ(f.WriteLong(1), 0);
    ASSERT_EQ(f.WriteShort(-2), 0);
    ASSERT_EQ(f.WriteByte(&byte), 0);
    ASSERT_EQ(f.WriteLongs(longs, 3), 0);
    EXPECT_EQ(longs[2], 0x10203040); // the caller's array is unchanged
    ASSERT_EQ(f.WritePoint(p), 0);
    ASSERT_EQ(f.WriteRect(r), 0);
    ASSERT_EQ(f.WriteStr255(s), 0);
    ASSERT_EQ(f.WriteCString("end"), 0);
    ASSERT_EQ(f.Close(), 0);

    const Bytes bytes = dir.Read("typed");
    // The string takes a fixed 256 bytes although it holds two letters, while "end" is written as
    // its 3 letters with no terminator. The sum is 294.
    ASSERT_EQ(bytes.size(), 4u + 4 + 2 + 1 + 12 + 4 + 8 + 256 + 3);
    const Bytes head(bytes.begin(), bytes.begin() + 11);
    // 1.0f is 0x3F800000, followed by the long 1, the short -2 as FF FE, and the single byte.
    EXPECT_EQ(head, (Bytes{0x3F, 0x80, 0, 0, 0, 0, 0, 1, 0xFF, 0xFE, 0x5A}));
    // The point starts at 4 + 4 + 2 + 1 + 12 = 23. Its second Set argument is stored first (4,
    // then -3), and the rectangle swaps its pairs likewise: 2, 1, 4, 3.
    const Bytes pr(bytes.begin() + 23, bytes.begin() + 35);
    EXPECT_EQ(pr, (Bytes{0, 4, 0xFF, 0xFD, 0, 2, 0, 1, 0, 4, 0, 3}));

    ASSERT_EQ(f.Open(0), 0);
    float fl;
    int32_t l;
    int16_t sh;
    uint8_t b;
    int32_t back[3];
    OSIPoint p2;
    OSIRect r2;
    OSIString s2;
    // Four zeros for three letters: the last one ends the string for the comparison.
    char tail[4] = {};
    // A float is read back as the same four big-endian bytes as a long.
    ASSERT_EQ(f.ReadLong(&fl), 0);
    ASSERT_EQ(f.ReadLong(&l), 0);
    ASSERT_EQ(f.ReadShort(&sh), 0);
    ASSERT_EQ(f.ReadByte(&b), 0);
    ASSERT_EQ(f.ReadLongs(back, 3), 0);
    ASSERT_EQ(f.ReadPoint(&p2), 0);
    ASSERT_EQ(f.ReadRect(&r2), 0);
    ASSERT_EQ(f.ReadStr255(&s2), 0);
    ASSERT_EQ(f.Read(tail, 3), 0);
    EXPECT_EQ(fl, 1.0f);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(sh, -2);
    EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(back[1], -2);
    EXPECT_EQ(p2, p);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(s2, s);
    EXPECT_STREQ(tail, "end");
    // Nothing is left over, so the reads together consumed exactly what was written.
    EXPECT_EQ(f.ReadByte(&b), kOSIErrEOF);
}

TEST_P(FileTest, LargeMixedReadsWritesAndTruncate) {
    // Spans several windows: write 200 KB, overwrite across a window edge, read it all back.
    OSIFile f;
    Name(f, "large");
    ASSERT_EQ(f.Open(1), 0);
    Bytes data = Pattern(200000);
    ASSERT_EQ(f.Write(data.data(), int32_t(data.size())), 0);
    // The 20 patched bytes cover 65530 to 65549, on both sides of the window edge at 65536.
    ASSERT_EQ(f.Seek(0, 65530), 0);
    const Bytes patch(20, 0xEE);
    ASSERT_EQ(f.Write(patch.data(), 20), 0);
    std::copy(patch.begin(), patch.end(), data.begin() + 65530);
    ASSERT_EQ(f.Seek(0, 0), 0);
    Bytes back(data.size());
    ASSERT_EQ(f.Read(back.data(), int32_t(back.size())), 0);
    EXPECT_EQ(back, data);
    ASSERT_EQ(f.Seek(0, 70000), 0);
    // Cuts the file at the position set just before, not at the highest byte written.
    ASSERT_EQ(f.Truncate(), 0);
    EXPECT_EQ(f.Length(), 70000);
    ASSERT_EQ(f.Close(), 0);
    EXPECT_EQ(dir.Read("large"), Bytes(data.begin(), data.begin() + 70000));
}

TEST_P(FileTest, BlocksLargerThanTheWindowMixWithSmallOnes) {
    // Small writes wait in the window; a large block goes past it and must land after them,
    // and a large read starting inside a changed window sees the changes.
    OSIFile f;
    Name(f, "blocks");
    ASSERT_EQ(f.Open(1), 0);
    const Bytes big = Pattern(150000);
    ASSERT_EQ(f.WriteLong(0x01020304), 0);
    ASSERT_EQ(f.Write(big.data(), int32_t(big.size())), 0);
    ASSERT_EQ(f.WriteLong(0x05060708), 0);
    // 4 + 150000 + 4 bytes.
    EXPECT_EQ(f.Length(), 150008);
    ASSERT_EQ(f.Seek(0, 2), 0);
    const Bytes patch(10, 0xEE);
    // Replaces bytes 2 to 11: the last two of the first long and the first eight of the large
    // block.
    ASSERT_EQ(f.Write(patch.data(), 10), 0);
    Bytes want = {1, 2, 3, 4};
    want.insert(want.end(), big.begin(), big.end());
    want.insert(want.end(), {5, 6, 7, 8});
    std::copy(patch.begin(), patch.end(), want.begin() + 2);
    ASSERT_EQ(f.Seek(0, 1), 0);
    Bytes back(100000);
    // Starts at 1, so the read takes in an unpatched byte, the patch and then most of the large
    // block.
    ASSERT_EQ(f.Read(back.data(), int32_t(back.size())), 0);
    EXPECT_EQ(back, Bytes(want.begin() + 1, want.begin() + 100001));
    // Past the end: what there is, then the end of the file.
    Bytes rest(70000, 0);
    // The read above ended at 100001, so 150008 - 100001 = 50007 bytes are left of the 70000 asked
    // for.
    EXPECT_EQ(f.Read(rest.data(), int32_t(rest.size())), kOSIErrEOF);
    EXPECT_EQ(f.Position(), 150008);
    EXPECT_EQ(Bytes(rest.begin(), rest.begin() + 50007), Bytes(want.begin() + 100001, want.end()));
    uint8_t b = 0;
    ASSERT_EQ(f.Seek(0, 3), 0);
    ASSERT_EQ(f.ReadByte(&b), 0);
    EXPECT_EQ(b, 0xEE);
    ASSERT_EQ(f.Close(), 0);
    EXPECT_EQ(dir.Read("blocks"), want);
}

TEST_P(FileTest, MegabytesOfMixedWritesLandInOrder) {
    // Several write-behind blocks' worth: small writes between large ones, a jump back that
    // rewrites bytes already queued, and a read that must see everything written before it.
    OSIFile f;
    Name(f, "mixed");
    ASSERT_EQ(f.Open(1), 0);
    Bytes want;
    const Bytes big = Pattern(700001);
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(f.WriteLong(0x10203040 + i), 0);
        want.insert(want.end(), {0x10, 0x20, 0x30, uint8_t(0x40 + i)});
        // Each block is one byte shorter than the last, so the small writes between them fall at
        // shifting offsets.
        ASSERT_EQ(f.Write(big.data(), int32_t(big.size()) - i), 0);
        want.insert(want.end(), big.begin(), big.end() - i);
    }
    ASSERT_EQ(f.Seek(0, 3000000), 0);
    const Bytes patch(70000, 0xA5);
    ASSERT_EQ(f.Write(patch.data(), int32_t(patch.size())), 0);
    std::copy(patch.begin(), patch.end(), want.begin() + 3000000);
    // Begins 10 bytes before the patch, so the result must join 10 older bytes with 90 new ones.
    ASSERT_EQ(f.Seek(0, 2999990), 0);
    Bytes back(100);
    ASSERT_EQ(f.Read(back.data(), 100), 0);
    EXPECT_EQ(back, Bytes(want.begin() + 2999990, want.begin() + 3000090));
    // Back to the end first; otherwise the long would replace bytes inside the patch.
    ASSERT_EQ(f.Seek(2, 0), 0);
    ASSERT_EQ(f.WriteLong(0x7F7E7D7C), 0);
    want.insert(want.end(), {0x7F, 0x7E, 0x7D, 0x7C});
    EXPECT_EQ(f.Length(), int32_t(want.size()));
    ASSERT_EQ(f.Close(), 0);
    EXPECT_EQ(dir.Read("mixed"), want);
}

TEST_P(FileTest, FailedWriteClosesTheFile) {
    OSIFile f;
    ASSERT_EQ(f.SetPath(std::string("/dev/full")), 0);
    EXPECT_EQ(f.Open(1), kOSIErrOpen); // a device is not a file
    OSIFile::AllowDeviceForTesting("/dev/full");
    // The result is kept and checked only after the permission is withdrawn, so a failing ASSERT
    // cannot leave the device allowed for later tests.
    const OSIErr opened = f.Open(1);
    OSIFile::AllowDeviceForTesting("");
    ASSERT_EQ(opened, 0);
    // Small and large writes: with the write-behind thread the failure comes back from a later
    // call, at the latest from Close.
    const Bytes data = Pattern(3000000);
    // A hundred bytes can wait in the window, so success here is allowed; the loop then sends up
    // to 12 MB and stops at the first error.
    OSIErr err = f.Write(data.data(), 100);
    for (int i = 0; i < 4 && !err; ++i)
        err = f.Write(data.data(), int32_t(data.size()));
    if (!err) err = f.Close();
    EXPECT_EQ(err, kOSIErrIO);
    EXPECT_FALSE(f.IsOpen());
    uint8_t b = 0;
    EXPECT_EQ(f.Read(&b, 1), kOSIErrOpen);
    EXPECT_EQ(f.ReadByte(&b), kOSIErrOpen);
    EXPECT_EQ(f.WriteByte(&b), kOSIErrOpen);
}

TEST_P(FileTest, CopyRestFrom) {
    dir.Write("src", Pattern(1003));
    OSIFile src, dst;
    Name(src, "src");
    Name(dst, "dst");
    ASSERT_EQ(src.Open(0), 0);
    ASSERT_EQ(dst.Open(1), 0);
    ASSERT_EQ(src.Seek(0, 10), 0);
    // Copies from the source's current position, not its start: 1003 - 10 = 993 bytes.
    ASSERT_EQ(dst.CopyRestFrom(src), 0);
    ASSERT_EQ(dst.Close(), 0);
    const Bytes all = Pattern(1003);
    EXPECT_EQ(dir.Read("dst"), Bytes(all.begin() + 10, all.end()));
}

TEST_P(FileTest, CopyFromCopiesACountOrNothing) {
    dir.Write("src", Pattern(70000));
    OSIFile src, dst;
    Name(src, "src");
    Name(dst, "dst");
    ASSERT_EQ(src.Open(0), 0);
    ASSERT_EQ(dst.Open(1), 0);
    ASSERT_EQ(src.Seek(0, 5), 0);
    // 66000 is above 65536; starting at 5, the copy ends at 66005.
    ASSERT_EQ(dst.CopyFrom(src, 66000), 0); // more than one block
    EXPECT_EQ(src.Position(), 66005);
    EXPECT_EQ(dst.CopyFrom(src, 4000), kOSIErrEOF); // only 3995 left
    EXPECT_EQ(src.Position(), 66005);
    EXPECT_EQ(dst.CopyFrom(src, -1), kOSIErrEOF);
    ASSERT_EQ(dst.Close(), 0);
    const Bytes all = Pattern(70000);
    // The refused copies left nothing behind: the 3995 bytes that were available are not in the
    // file.
    EXPECT_EQ(dir.Read("dst"), Bytes(all.begin() + 5, all.begin() + 66005));
}

TEST(FileSpec, PathsAreRefusedNotTruncated) {
    OSIFileSpec spec;
    EXPECT_EQ(spec.SetPath(std::string(250, 'a')), 0);
    // 250 + 6 = 256 is one over the 255 byte limit. The whole path becomes invalid, so a cut-off
    // name cannot point to some other file.
    EXPECT_EQ(spec.Append(OSIString("123456")), kOSIErrOpen);
    EXPECT_FALSE(spec.IsValid());
    EXPECT_EQ(spec.SetPath(std::string(256, 'a')), kOSIErrOpen);
    EXPECT_FALSE(spec.IsValid());
    OSIFile f;
    EXPECT_EQ(f.SetPath(std::string(300, 'b')), kOSIErrOpen);
    // The refused path leaves the file without a usable one, so even the creating mode fails.
    EXPECT_EQ(f.Open(1), kOSIErrOpen);

    ASSERT_EQ(spec.SetPath(std::string("/tmp/x/scene.cmf")), 0);
    OSIFileSpec other;
    // Keeps the folder up to the last slash and replaces only the name.
    ASSERT_EQ(other.SetInSameFolder(spec, OSIString("other.cmf")), 0);
    EXPECT_EQ(other.PathStd(), "/tmp/x/other.cmf");
    OSIString name;
    other.GetName(&name);
    EXPECT_EQ(name.Std(), "other.cmf");
    other.StripExtension();
    EXPECT_EQ(other.PathStd(), "/tmp/x/other");
    OSISetProgramFolder("/opt/q/");
    ASSERT_EQ(other.SetToProgramFolder(), 0);
    ASSERT_EQ(other.AppendFolder(OSIString("PlugIn")), 0);
    EXPECT_EQ(other.PathStd(), "/opt/q/PlugIn/");
    // The program folder is shared by the whole process, so it is set back for the tests that
    // follow.
    OSISetProgramFolder(".");
}

TEST(Resources, PathsAndNumbers) {
    ResourceSandbox box;
    OSIFileSpec spec;
    ASSERT_EQ(spec.SetToResource("UNDO"_4cc, 7), 0);
    EXPECT_EQ(spec.PathStd(), box.ProgramResource("UNDO", 7));
    ASSERT_EQ(spec.SetToResource("STRN"_4cc, 1000), 0);
    EXPECT_EQ(spec.PathStd(), box.ProgramResource("STRN", 1000));
    // The number must lie between 0 and 9999; both neighbours of that range are refused.
    EXPECT_EQ(spec.SetToResource("PREF"_4cc, 10000), kOSIErrOpen);
    EXPECT_FALSE(spec.IsValid());
    EXPECT_EQ(spec.SetToResource("PREF"_4cc, -1), kOSIErrOpen);
    // The type becomes part of the path, so one with a slash is refused; it would lead to another
    // folder.
    EXPECT_EQ(spec.SetToResource("A/.."_4cc, 1), kOSIErrOpen);

    // Writing goes to the user folder, which then wins over the program folder.
    OSIFile out;
    ASSERT_EQ(out.SetToUserResource("PREF"_4cc, 128), 0);
    EXPECT_EQ(out.PathStd(), box.UserResource("PREF", 128));
    ASSERT_EQ(out.Create("RSRC"_4cc), 0);
    ASSERT_EQ(out.Open(1), 0);
    ASSERT_EQ(out.WriteLong(42), 0);
    // Drops whatever an earlier, longer file might still hold after the 4 new bytes.
    ASSERT_EQ(out.Truncate(), 0);
    ASSERT_EQ(out.Close(), 0);
    // The same lookup as for the other resources, but it now finds the file just written in the
    // user folder.
    ASSERT_EQ(spec.SetToResource("PREF"_4cc, 128), 0);
    EXPECT_EQ(spec.PathStd(), box.UserResource("PREF", 128));
    EXPECT_EQ(out.Delete(), 0);
    // Deleting a file that is already gone is an error, not a silent success.
    EXPECT_EQ(out.Delete(), kOSIErrIO);
}

TEST(Resources, RecursiveFolderWalkVisitsEveryFileOnce) {
    TempDir dir;
    const char* files[] = {"a.so", "sub/b.so", "sub/deeper/c.so", "sub/deeper/d.txt", "z"};
    for (const char* f : files)
        dir.Write(f, {1});
    std::vector<std::string> seen;
    OSIFileSpec folder;
    ASSERT_EQ(folder.SetPath(dir.Path() + "/"), 0);
    // The lambda captures nothing; the list it fills comes in through the data pointer handed to
    // the scan.
    auto collect = [](OSIFile& file, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(file.PathStd());
    };
    EXPECT_EQ(OSIScanFolder(folder, true, collect, &seen), 0);
    std::vector<std::string> want;
    for (const char* f : files)
        want.push_back(dir.File(f));
    // The order in which a folder lists its files is not fixed, so both lists are sorted before
    // comparing. A file visited twice would still show as an extra entry.
    std::sort(seen.begin(), seen.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen, want);

    seen.clear();
    EXPECT_EQ(OSIScanFolder(folder, false, collect, &seen), 0);
    // Without recursion only a.so and z, directly in the folder, are visited.
    EXPECT_EQ(seen.size(), 2u);
    seen.clear();
    ASSERT_EQ(folder.SetPath(dir.File("nope/")), 0);
    // A folder that does not exist counts as empty: success, and no call of the function.
    EXPECT_EQ(OSIScanFolder(folder, true, collect, &seen), 0);
    EXPECT_TRUE(seen.empty());
}
