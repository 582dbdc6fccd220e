// QuickTime movies made by ffmpeg: frame count, time scale and frame times as ffprobe reads
// them, and every frame's pixels as ffmpeg decodes them; damaged and foreign files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieOpen.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/platform/support/MovieFiles.h"

namespace {

const std::vector<int> kHundredths = {10, 20, 5, 50, 15};

int FrameError(const OSIImage& ours, const std::vector<uint32_t>& theirs) {
    int worst = 0;
    for (int y = 0; y < ours.Height(); ++y)
        for (int x = 0; x < ours.Width(); ++x)
            worst = std::max(worst,
                             ChannelDistance(ours.Row(y)[x], theirs[size_t(y) * ours.Width() + x]));
    return worst;
}

// The bytes of a file named in the program's text.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(SystemPath(path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

size_t Find(const std::vector<uint8_t>& b, const char* tag) {
    const auto at = std::search(b.begin(), b.end(), tag, tag + 4);
    return at == b.end() ? 0 : size_t(at - b.begin());
}

void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

} // namespace

TEST(MovieMov, FramesAndTimesAgreeWithFfmpeg) {
    struct Case {
        const char* name;
        const char* encode;
        int tolerance; // against ffmpeg's decoding
        int drawn;     // against the picture drawn (JPEG rings at the quadrants' edges)
    };
    const Case cases[] = {
        {"jpeg", "-c:v mjpeg -q:v 2", 6, 24},
        {"raw24", "-c:v rawvideo -pix_fmt rgb24", 0, 0},
        {"raw32", "-c:v rawvideo -pix_fmt argb", 0, 0},
        {"raw16", "-c:v rawvideo -pix_fmt rgb555be", 4, 10},
    };
    TempDir dir;
    const int w = 40, h = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            MakeMovie(dir, std::string(c.name) + ".mov", w, h, kHundredths, c.encode);
        ASSERT_FALSE(path.empty());
        std::vector<int64_t> starts, durations;
        ASSERT_TRUE(ProbePackets(path, &starts, &durations));
        const auto theirs = FfmpegFrames(path, w, h);

        std::unique_ptr<OSIMovieSource> movie;
        ASSERT_EQ(OSIOpenMovie(path, &movie), kOSINoErr);
        EXPECT_EQ(movie->GetFrameSize().h, w);
        EXPECT_EQ(movie->GetFrameSize().v, h);
        EXPECT_EQ(movie->TimeScale(), 600);
        ASSERT_EQ(movie->FrameCount(), int32_t(kHundredths.size()));
        ASSERT_EQ(movie->FrameCount(), int32_t(starts.size()));
        ASSERT_EQ(theirs.size(), starts.size());
        for (int32_t i = 0; i < movie->FrameCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(movie->FrameStart(i), starts[size_t(i)]);
            EXPECT_EQ(movie->FrameStart(i + 1) - movie->FrameStart(i), durations[size_t(i)]);
            std::unique_ptr<OSIImage> frame(OSIImage::Create(w, h));
            ASSERT_EQ(movie->DecodeFrame(i, *frame), kOSINoErr);
            EXPECT_LE(FrameError(*frame, theirs[size_t(i)]), c.tolerance);
            // And the picture is the one drawn, not merely what ffmpeg made of it.
            EXPECT_LE(FrameError(*frame, MovieFrame(i, w, h)), c.drawn);
        }
        // The times we drew at, in units of 1/600 s.
        EXPECT_EQ(movie->FrameStart(3), (10 + 20 + 5) * 6);
    }
}

// The time scale comes from the file, whatever it is.
TEST(MovieMov, TimeScaleFromTheFile) {
    TempDir dir;
    const std::string path =
        MakeMovie(dir, "scale.mov", 16, 16, {10, 10, 10}, "-c:v rawvideo -pix_fmt rgb24",
                  "-video_track_timescale 90000");
    ASSERT_FALSE(path.empty());
    std::unique_ptr<OSIMovieSource> movie;
    ASSERT_EQ(OSIOpenMovie(path, &movie), kOSINoErr);
    EXPECT_EQ(movie->TimeScale(), 90000);
    EXPECT_EQ(movie->FrameStart(2), 18000);
}

TEST(MovieMov, RefusesWhatIsNotAPlayableMovie) {
    TempDir dir;
    const std::string good =
        MakeMovie(dir, "good.mov", 16, 12, {10, 10, 10}, "-c:v rawvideo -pix_fmt rgb24");
    const std::string png = MakeMovie(dir, "png.mov", 16, 12, {10, 10}, "-c:v png");
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(png.empty());
    const auto bytes = Bytes(good);
    const size_t stsz = Find(bytes, "stsz"), stsd = Find(bytes, "stsd"), stco = Find(bytes, "stco"),
                 mdhd = Find(bytes, "mdhd");
    ASSERT_TRUE(stsz && stsd && stco && mdhd);

    auto hugeCount = bytes; // a sample count far past the table that holds it
    PutBe32(hugeCount, stsz + 12, 0x7FFFFFFF);
    auto hugeFrame = bytes; // 60000 x 60000 in the sample description
    hugeFrame[stsd + 12 + 32] = hugeFrame[stsd + 12 + 34] = 0xEA;
    hugeFrame[stsd + 12 + 33] = hugeFrame[stsd + 12 + 35] = 0x60;
    auto pastEnd = bytes; // the chunk beyond the end of the file
    PutBe32(pastEnd, stco + 12, uint32_t(bytes.size()) - 10);
    auto noScale = bytes;
    PutBe32(noScale, mdhd + 16, 0);
    auto badDepth = bytes;
    badDepth[stsd + 12 + 82] = 0;
    badDepth[stsd + 12 + 83] = 8;
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(bytes.size() / 2));
    std::string text = "these are not the frames you are looking for";

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        OSIErr status;
    };
    const Case cases[] = {
        {"empty", {}, kOSIErrOpen},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), kOSIErrOpen},
        {"png samples", Bytes(png), kOSIErrOpen},
        {"cut in half", cut, kOSIErrOpen},
        {"sample count past its table", hugeCount, kOSIErrOpen},
        {"60000 squared frame", hugeFrame, kOSIErrMemory},
        {"chunk past the end", pastEnd, kOSIErrOpen},
        {"time scale 0", noScale, kOSIErrOpen},
        {"8-bit raw", badDepth, kOSIErrOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("bad.mov", c.bytes);
        std::unique_ptr<OSIMovieSource> movie;
        PeakHeap heap;
        EXPECT_EQ(OSIOpenMovie(dir.File("bad.mov"), &movie), c.status);
        EXPECT_FALSE(movie);
        // Refused before anything is sized from the file.
        if (PeakHeap::Available()) {
            EXPECT_LT(heap.PeakBytes(), 1 << 20);
        }
    }
    std::unique_ptr<OSIMovieSource> movie;
    EXPECT_EQ(OSIOpenMovie(dir.File("missing.mov"), &movie), kOSIErrOpen);
    EXPECT_EQ(OSIOpenMovie(dir.Path(), &movie), kOSIErrOpen);
}

// The fuzz target's seeds are movies ffmpeg made: each must open and decode every frame, so the
// fuzzer starts from inputs that reach the decoders.
TEST(MovieMov, FuzzSeedsOpenAndDecode) {
    int seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(SourceDir() + "/fuzz/corpus/movie")) {
        SCOPED_TRACE(entry.path().string());
        ++seeds;
        std::unique_ptr<OSIMovieSource> movie;
        ASSERT_EQ(OSIOpenMovie(ProgramPath(entry.path().string()), &movie), kOSINoErr);
        EXPECT_LE(entry.file_size(), 4096u); // the fuzz run's input limit
        const OSIPoint size = movie->GetFrameSize();
        std::unique_ptr<OSIImage> frame(OSIImage::Create(size.h, size.v));
        ASSERT_TRUE(frame);
        EXPECT_GE(movie->FrameCount(), 2);
        for (int32_t i = 0; i < movie->FrameCount(); ++i)
            EXPECT_EQ(movie->DecodeFrame(i, *frame), kOSINoErr);
    }
    EXPECT_GE(seeds, 4);
}

// A sample description may claim a frame size its samples do not have: the first sample is
// checked against it before anything of that size is made, so a small file cannot ask for a
// large frame and show nothing in it.
TEST(MovieMov, RefusesSamplesOfAnotherSizeThanDescribed) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* encode;
        int width, height; // put into the sample description
    };
    const Case cases[] = {
        {"jpeg, 8192 squared", "-c:v mjpeg -q:v 2", 8192, 8192},
        {"jpeg, smaller", "-c:v mjpeg -q:v 2", 20, 15},
        {"jpeg, one row more", "-c:v mjpeg -q:v 2", 40, 31},
        {"raw, 8192 squared", "-c:v rawvideo -pix_fmt rgb24", 8192, 8192},
        {"raw, one row more", "-c:v rawvideo -pix_fmt rgb24", 40, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeMovie(dir, "m.mov", 40, 30, {10, 10}, c.encode);
        ASSERT_FALSE(path.empty());
        std::unique_ptr<OSIMovieSource> movie;
        ASSERT_EQ(OSIOpenMovie(path, &movie), kOSINoErr); // as made, it plays
        auto bytes = Bytes(path);
        const size_t stsd = Find(bytes, "stsd");
        ASSERT_TRUE(stsd);
        bytes[stsd + 12 + 32] = uint8_t(c.width >> 8);
        bytes[stsd + 12 + 33] = uint8_t(c.width);
        bytes[stsd + 12 + 34] = uint8_t(c.height >> 8);
        bytes[stsd + 12 + 35] = uint8_t(c.height);
        dir.Write("patched.mov", bytes);
        // ffprobe takes the description's size for raw samples (the patch is in place), and the
        // size they decode at, another one, for JPEG streams.
        const std::string probed =
            RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=width,height", "-of", "csv=p=0", dir.SystemFile("patched.mov")});
        const std::string described =
            std::to_string(c.width) + "," + std::to_string(c.height) + "\n";
        if (std::string(c.encode).find("mjpeg") != std::string::npos)
            EXPECT_NE(probed, described);
        else
            EXPECT_EQ(probed, described);
        movie.reset();
        PeakHeap heap;
        EXPECT_EQ(OSIOpenMovie(dir.File("patched.mov"), &movie), kOSIErrOpen);
        EXPECT_FALSE(movie);
        if (PeakHeap::Available()) {
            EXPECT_LT(heap.PeakBytes(), 1 << 20);
        }
    }
}
