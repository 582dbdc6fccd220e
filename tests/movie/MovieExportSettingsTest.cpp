// MovieExportSettings' record and its open and closed states: the setters and the codec list,
// Begin while open, AddFrame before Begin or with no frame, a second End, failures of Begin and
// End (no file left, the older file kept), and an older file replaced only once the new one is
// complete.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/io/OSIFile.h"
#include "platform/movie/MovieExportSettings.h"
#include "platform/types/OSIStringList.h"
#include "tests/movie/MovieExportSupport.h"

namespace {

class FailNextWrite {
public:
    explicit FailNextWrite(int32_t n) { OSIFile::FailWriteForTesting(n); }
    ~FailNextWrite() { OSIFile::FailWriteForTesting(0); }
};

void Prepare(MovieExportSettings& m, int codecPosition, int w = 8, int h = 6) {
    m.SetFrameSize(w, h);
    m.SetFrameRate(10.0f);
    m.SetCodecByIndex(codecPosition);
    m.SetQualityByIndex(2);
}

TEST(MovieExportSettings, RecordSettersAndCodecList) {
    MovieExportSettings m;
    EXPECT_EQ(m.open, 0);
    EXPECT_EQ(m.frameRate, 30.0f);
    m.SetFrameSize(320, 240);
    EXPECT_EQ(m.frameRect.left, 0);
    EXPECT_EQ(m.frameRect.top, 0);
    EXPECT_EQ(m.frameRect.right, 320);
    EXPECT_EQ(m.frameRect.bottom, 240);
    m.SetFrameRate(12.5f);
    EXPECT_EQ(m.frameRate, 12.5f);

    const int32_t qualities[][2] = {{0, 0},    {1, 256}, {2, 512}, {3, 768}, {4, 1023},
                                    {5, 1024}, {6, 512}, {7, 512}, {-1, 512}};
    for (const auto& q : qualities) {
        m.SetQualityByIndex(q[0]);
        EXPECT_EQ(m.quality, q[1]) << q[0];
    }

    std::unique_ptr<OSIStringList> names(BuildMovieCodecNameList());
    ASSERT_TRUE(names);
    ASSERT_EQ(names->Count(), 4);
    const char* expected[] = {"Animated GIF", "Animated GIF Transparent", "Photo - JPEG", "None"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(names->GetItem(i).Std(), expected[i]);

    // Past the last compressor gives the last, a negative position the first.
    const std::pair<int, uint32_t> codecs[] = {{0, "GIFf"_4cc},  {1, "GIFt"_4cc}, {2, "jpeg"_4cc},
                                               {3, "raw "_4cc},  {4, "raw "_4cc}, {40, "raw "_4cc},
                                               {-1, "jpeg"_4cc}, {-7, "jpeg"_4cc}};
    for (const auto& [position, codec] : codecs) {
        EXPECT_EQ(MovieCodecTypeFromIndex(position), codec) << position;
        m.SetCodecByIndex(position);
        EXPECT_EQ(m.codec, codec) << position;
    }
    EXPECT_EQ(CheckQuickTimeInstalled(), kOSINoErr);
}

TEST(MovieExportSettings, RateToDelayAndDuration) {
    const struct {
        float rate;
        int delay;
        int32_t duration;
    } cases[] = {{30.0f, 3, 20},   {0.5f, 100, 600}, {600.0f, 1, 1}, {10.0f, 10, 60},
                 {7.0f, 14, 85},   {0.0f, 100, 600}, {-5.0f, 1, 1},  {1e9f, 1, 1},
                 {1.0f, 100, 600}, {200.0f, 1, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(MovieExportSettings::GifDelay(c.rate), c.delay) << c.rate;
        EXPECT_EQ(MovieExportSettings::SampleDuration(c.rate), c.duration) << c.rate;
    }
}

TEST(MovieExportSettings, OpenAndClosedStates) {
    TempDir dir;
    for (int position : {kGifPosition, kJpegPosition, kRawPosition}) {
        SCOPED_TRACE(position);
        const std::string first = dir.File("first"), second = dir.File("second");
        MovieExportSettings m;
        Prepare(m, position);
        // Before Begin a frame is dropped and nothing is made.
        EXPECT_EQ(m.AddFrame(ExportFrame(0, 8, 6).get()), kOSINoErr);
        EXPECT_EQ(m.End(), kOSINoErr);
        EXPECT_TRUE(FilesIn(dir.Path()).empty());

        ASSERT_EQ(m.Begin(SpecOf(first)), kOSINoErr);
        EXPECT_TRUE(m.IsOpen());
        // A second Begin changes nothing: the first output stays open, and takes its frames in
        // the codec and size it was opened with.
        m.SetCodecByIndex(position == kGifPosition ? kJpegPosition : kGifPosition);
        m.SetFrameSize(4, 4);
        EXPECT_EQ(m.Begin(SpecOf(second)), kOSINoErr);
        ASSERT_EQ(m.AddFrame(ExportFrame(0, 8, 6).get()), kOSINoErr);
        EXPECT_EQ(m.AddFrame(nullptr), kOSINoErr);
        ASSERT_EQ(m.AddFrame(ExportFrame(1, 8, 6).get()), kOSINoErr);
        ASSERT_EQ(m.End(), kOSINoErr);
        EXPECT_FALSE(m.IsOpen());
        // Only the first file, complete, with the two frames.
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"first"});
        const std::vector<uint8_t> bytes = dir.Read("first");
        int status = -1;
        const std::string said = ProbeStream(first, "width,height,nb_read_frames", &status);
        EXPECT_EQ(said, "width=8\nheight=6\nnb_read_frames=2\n");
        // A second End does nothing.
        EXPECT_EQ(m.End(), kOSINoErr);
        EXPECT_EQ(dir.Read("first"), bytes);
        std::filesystem::remove(SystemPath(first));
    }
}

TEST(MovieExportSettings, FramesSmallerThanTheFrameSizeAreRefused) {
    TempDir dir;
    MovieExportSettings m;
    Prepare(m, kJpegPosition, 16, 16);
    ASSERT_EQ(m.Begin(SpecOf(dir.File("small.mov"))), kOSINoErr);
    EXPECT_EQ(m.AddFrame(ExportFrame(0, 15, 16).get()), kOSIErrOpen);
    EXPECT_EQ(m.AddFrame(ExportFrame(0, 16, 15).get()), kOSIErrOpen);
    ASSERT_EQ(m.AddFrame(ExportFrame(0, 20, 18).get()), kOSINoErr); // the top-left 16 x 16
    ASSERT_EQ(m.End(), kOSINoErr);
    int status = -1;
    EXPECT_EQ(ProbeStream(dir.File("small.mov"), "width,height,nb_read_frames", &status),
              "width=16\nheight=16\nnb_read_frames=1\n");
}

// A Begin that fails once the file was made leaves no file and the record closed; a file that
// was there before stays as it was.
TEST(MovieExportSettings, FailedBeginLeavesNoFile) {
    TempDir dir;
    const std::vector<uint8_t> older = {'o', 'l', 'd'};
    for (int position : {kGifPosition, kJpegPosition, kRawPosition}) {
        SCOPED_TRACE(position);
        MovieExportSettings m;
        Prepare(m, position);
        {
            FailNextWrite fail(1);
            EXPECT_EQ(m.Begin(SpecOf(dir.File("new"))), position == kGifPosition ? 1 : 259);
        }
        EXPECT_FALSE(m.IsOpen());
        EXPECT_TRUE(FilesIn(dir.Path()).empty());

        dir.Write("older", older);
        {
            FailNextWrite fail(1);
            EXPECT_NE(m.Begin(SpecOf(dir.File("older"))), kOSINoErr);
        }
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"older"});
        EXPECT_EQ(dir.Read("older"), older);

        // No file can be made in a folder that is not there; nothing is left either.
        EXPECT_EQ(m.Begin(SpecOf(dir.File("none/movie"))), kOSIErrIO);
        EXPECT_FALSE(m.IsOpen());
        std::filesystem::remove(dir.SystemFile("older"));

        // The record takes the next movie.
        ASSERT_EQ(m.Begin(SpecOf(dir.File("good"))), kOSINoErr);
        ASSERT_EQ(m.End(), kOSINoErr);
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"good"});
        std::filesystem::remove(dir.SystemFile("good"));
    }
    // Sizes the writers cannot take, before anything is made.
    MovieExportSettings m;
    Prepare(m, kJpegPosition, 0, 6);
    EXPECT_EQ(m.Begin(SpecOf(dir.File("zero.mov"))), kOSIErrOpen);
    Prepare(m, kGifPosition, 8, 0);
    EXPECT_EQ(m.Begin(SpecOf(dir.File("zero.gif"))), kOSIErrMemory);
    m.codec = "abcd"_4cc;
    m.SetFrameSize(8, 8);
    EXPECT_EQ(m.Begin(SpecOf(dir.File("abcd.mov"))), kOSIErrOpen);
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

// The new movie takes the older file's place only when End completes it; until then, and when
// the record goes away with the movie open, the older file is what is there.
TEST(MovieExportSettings, OlderFileReplacedOnlyWhenComplete) {
    TempDir dir;
    const std::vector<uint8_t> older = {'o', 'l', 'd'};
    dir.Write("movie.mov", older);
    {
        MovieExportSettings m;
        Prepare(m, kRawPosition);
        ASSERT_EQ(m.Begin(SpecOf(dir.File("movie.mov"))), kOSINoErr);
        ASSERT_EQ(m.AddFrame(ExportFrame(0, 8, 6).get()), kOSINoErr);
        EXPECT_EQ(dir.Read("movie.mov"), older);
    }
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"movie.mov"});
    EXPECT_EQ(dir.Read("movie.mov"), older);

    MovieExportSettings m;
    ASSERT_EQ(WriteExportMovie(m, dir.File("movie.mov"), kRawPosition, 10.0f, 3, 8, 6), 0);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"movie.mov"});
    int status = -1;
    EXPECT_EQ(ProbeStream(dir.File("movie.mov"), "nb_read_frames", &status), "nb_read_frames=3\n");
}

// A write that fails while ending leaves nothing that a later End could finish: the status is
// returned, the half-written file goes, the older file stays and the next movie can be made.
TEST(MovieExportSettings, FailedEndFreesTheRecord) {
    TempDir dir;
    const std::vector<uint8_t> older = {'o', 'l', 'd'};
    for (int position : {kGifPosition, kJpegPosition}) {
        SCOPED_TRACE(position);
        dir.Write("movie", older);
        MovieExportSettings m;
        Prepare(m, position);
        ASSERT_EQ(m.Begin(SpecOf(dir.File("movie"))), kOSINoErr);
        ASSERT_EQ(m.AddFrame(ExportFrame(0, 8, 6).get()), kOSINoErr);
        {
            FailNextWrite fail(1);
            EXPECT_NE(m.End(), kOSINoErr);
        }
        EXPECT_FALSE(m.IsOpen());
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"movie"});
        EXPECT_EQ(dir.Read("movie"), older);
        EXPECT_EQ(m.End(), kOSINoErr);

        ASSERT_EQ(m.Begin(SpecOf(dir.File("movie"))), kOSINoErr);
        ASSERT_EQ(m.AddFrame(ExportFrame(0, 8, 6).get()), kOSINoErr);
        ASSERT_EQ(m.End(), kOSINoErr);
        int status = -1;
        EXPECT_EQ(ProbeStream(dir.File("movie"), "nb_read_frames", &status), "nb_read_frames=1\n");
    }
}

} // namespace
