// The recording calls every tool writes its task steps with: nothing without a stream, the
// values big-endian in call order, and a failed write reported once while the caller goes on.
#include <cstring>
#include <vector>

#include "app/tools/TaskRecording.h"
#include "tests/app/AppFixture.h"

namespace {
// The steps go through the global recording calls into scratch files, which are read back and
// compared byte by byte. Each test installs its own stream and counts beeps from a baseline.
class TaskRecordingTest : public AppDeskTest {
protected:
    void TearDown() override {
        // The recorder holds a pointer to a file local to the test body, so it is dropped here
        // before another test can record through it.
        SetRecordingStream(nullptr);
        AppDeskTest::TearDown();
    }
    // One FX-shaped step: id, size, a matrix and an amount.
    static void RecordStep(float amount) {
        float m[16] = {};
        // Gives -7.5 up to 7.5 in steps of one, all exact as floats, so the bit patterns can be
        // compared directly.
        for (int i = 0; i < 16; ++i)
            m[i] = float(i) - 7.5f;
        RecordLong(int32_t("fxBU"_4cc));
        // The size counts the payload alone: 16 floats and the amount, 64 + 4 = 68. With id and
        // size words a step takes 76 bytes.
        RecordLong(68);
        RecordValues(m, 16);
        RecordFloat(amount);
    }
};

std::vector<uint8_t> ReadAll(OSIFile& f) {
    std::vector<uint8_t> bytes(size_t(f.Length()));
    // Writing left the position at the end, so the file is rewound before reading.
    EXPECT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.Read(bytes.data(), int32_t(bytes.size())), 0);
    return bytes;
}

// The caller must make sure that at + 3 lies inside the vector. Widening each byte before the
// shift keeps a top byte of 0x80 or more out of the sign bit of an int.
uint32_t BigEndianAt(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

uint32_t Bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}
} // namespace

TEST_F(TaskRecordingTest, NothingIsWrittenWithoutAStream) {
    OSIFile spare;
    ASSERT_EQ(spare.OpenScratch(), 0);
    const int beeps = HostBeepCount();
    RecordStep(0.5f);
    EXPECT_EQ(RecordingStream(), nullptr);
    EXPECT_EQ(spare.Length(), 0);
    EXPECT_EQ(HostBeepCount(), beeps);
}

TEST_F(TaskRecordingTest, AStepIsWrittenBigEndianInCallOrder) {
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    RecordStep(0.25f);
    RecordStep(-1.0f);
    SetRecordingStream(nullptr);
    RecordStep(9.0f); // after the recording: dropped
    const std::vector<uint8_t> b = ReadAll(stream);
    // Two steps of 76 bytes; a third would mean that the step recorded after the stream was
    // removed had still been written.
    ASSERT_EQ(b.size(), 2u * 76u);
    for (size_t step = 0; step < 2; ++step) {
        const size_t at = step * 76;
        EXPECT_EQ(b[at], 'f');
        EXPECT_EQ(b[at + 3], 'U');
        EXPECT_EQ(BigEndianAt(b, at + 4), 68u);
        EXPECT_EQ(BigEndianAt(b, at + 8), 0xC0F00000u);          // -7.5
        EXPECT_EQ(BigEndianAt(b, at + 8 + 15 * 4), 0x40F00000u); // 7.5
        // The amount follows the matrix: 8 + 64 = 72.
        EXPECT_EQ(BigEndianAt(b, at + 72), step == 0 ? 0x3E800000u : 0xBF800000u);
    }
    EXPECT_EQ(Bits(0.25f), 0x3E800000u); // the expected bit patterns above are the floats'
}

TEST_F(TaskRecordingTest, AFailedWriteIsReportedOnceAndTheCallerGoesOn) {
    OSIFile full;
    ASSERT_EQ(full.SetPath(std::string("/dev/full")), 0);
    OSIFile::AllowDeviceForTesting("/dev/full");
    // Writes to this device fail for lack of space. With buffering the failure could stay hidden
    // until a flush, so the file is opened unbuffered.
    OSIFile::ForceUnbufferedForTesting(true);
    const OSIErr opened = full.Open(1);
    // Both switches are put back before the result is asserted, so a failed open cannot leave them
    // set for later tests.
    OSIFile::ForceUnbufferedForTesting(false);
    OSIFile::AllowDeviceForTesting("");
    ASSERT_EQ(opened, 0);
    SetRecordingStream(&full);
    desk->SetMessage("something else");
    const int beeps = HostBeepCount();
    RecordStep(0.5f);
    RecordStep(0.5f);
    // The two steps make eight recording calls. The first failure drops the stream, which keeps
    // the remaining calls silent.
    EXPECT_EQ(HostBeepCount(), beeps + 1) << "one failure, one report";
    EXPECT_NE(desk->GetMessage().Std(), "something else");
    EXPECT_EQ(RecordingStream(), nullptr);

    // A new recording starts afresh.
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    EXPECT_EQ(RecordingStream(), &stream);
    RecordStep(0.5f);
    EXPECT_EQ(stream.Length(), 76);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
}
