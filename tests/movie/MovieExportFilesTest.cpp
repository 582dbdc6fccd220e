// Movies written by MovieExportSettings as the outside tools read them: ffprobe for the
// QuickTime movies (codec, time base, frames and their times), ImageMagick for raw frames
// against the images, gifsicle for the animated GIFs; and every movie played by our reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/movie/MovieExportSettings.h"
#include "platform/movie/OSIMovieMov.h"
#include "tests/fixtures/Magick.h"
#include "tests/movie/MovieExportSupport.h"

namespace {

// Our reader plays the movie with the frame times ffprobe gives and pictures within
// `tolerance` of ffmpeg's decoding of the same frames (0: equal).
void PlaysInOurReader(const std::string& path, int frames, int w, int h, int tolerance) {
    const auto theirs = FfmpegFrames(path, w, h);
    ASSERT_EQ(theirs.size(), size_t(frames));
    std::vector<int64_t> starts, durations;
    ASSERT_TRUE(ProbePackets(path, &starts, &durations));
    OSIMovieMov movie;
    ASSERT_EQ(movie.Load(path), kOSINoErr);
    ASSERT_EQ(movie.FrameCount(), frames);
    ASSERT_EQ(starts.size(), size_t(frames));
    EXPECT_EQ(movie.TimeScale(), 600);
    std::unique_ptr<OSIImage> frame(OSIImage::Create(w, h));
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(movie.FrameStart(i), starts[size_t(i)]);
        EXPECT_EQ(movie.FrameStart(i + 1) - movie.FrameStart(i), durations[size_t(i)]);
        ASSERT_EQ(movie.DecodeFrame(i, *frame), kOSINoErr);
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The two decoders spread the halved colour differently across the quadrants'
                // edges (libjpeg-turbo interpolates, ffmpeg repeats): those pixels are not
                // compared when the movie is JPEG.
                const bool edge = std::abs(2 * x + 1 - w) <= 2 || std::abs(2 * y + 1 - h) <= 2;
                if (edge && tolerance > 0) continue;
                worst = std::max(
                    worst, ChannelDistance(frame->Row(y)[x], theirs[size_t(i)][size_t(y * w + x)]));
            }
        EXPECT_LE(worst, tolerance);
    }
}

// One second at 5 frames a second in each compressor: one video stream in the codec, time base
// 1/600, 5 frames of 120 each, the frame size; our reader plays it.
TEST(MovieExportFiles, CompressorsAsFfprobeReadsThem) {
    struct Case {
        int position;
        const char* stream; // what ffprobe says
        int w, h;
        int tolerance; // our reader against ffmpeg's decoding
    };
    const Case cases[] = {
        {kJpegPosition,
         "codec_name=mjpeg\ncodec_tag_string=jpeg\nwidth=64\nheight=48\n"
         "time_base=1/600\nnb_read_frames=5\n",
         64, 48, 8},
        // Odd sizes: rows are not padded.
        {kRawPosition,
         "codec_name=rawvideo\ncodec_tag_string=raw \nwidth=37\nheight=23\n"
         "time_base=1/600\nnb_read_frames=5\n",
         37, 23, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const std::string path = dir.File("movie" + std::to_string(c.position) + ".mov");
        MovieExportSettings m;
        ASSERT_EQ(WriteExportMovie(m, path, c.position, 5.0f, 5, c.w, c.h), kOSINoErr);
        int status = -1;
        const std::string said = ProbeStream(
            path, "codec_name,codec_tag_string,time_base,width,height,nb_read_frames", &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(said, c.stream);
        std::vector<int64_t> starts, durations;
        ASSERT_TRUE(ProbePackets(path, &starts, &durations));
        EXPECT_EQ(starts, (std::vector<int64_t>{0, 120, 240, 360, 480}));
        EXPECT_EQ(durations, std::vector<int64_t>(5, 120));
        PlaysInOurReader(path, 5, c.w, c.h, c.tolerance);
    }
}

// ffmpeg's decoding of a JPEG movie is the picture drawn, up to the coder's loss at quality 75.
TEST(MovieExportFiles, PhotoJpegFramesAreThePictures) {
    TempDir dir;
    const std::string path = dir.File("jpeg.mov");
    const int w = 64, h = 48;
    MovieExportSettings m;
    ASSERT_EQ(WriteExportMovie(m, path, kJpegPosition, 5.0f, 5, w, h), kOSINoErr);
    const auto theirs = FfmpegFrames(path, w, h);
    ASSERT_EQ(theirs.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto drawn = MovieFrame(i, w, h);
        int worst = 0;
        for (size_t k = 0; k < drawn.size(); ++k)
            worst = std::max(worst, ChannelDistance(drawn[k], theirs[size_t(i)][k]));
        EXPECT_LE(worst, 40) << i; // rings at the quadrants' edges
    }
}

// "None" frames are the images, pixel for pixel, as ImageMagick compares them.
TEST(MovieExportFiles, RawFramesEqualTheImages) {
    TempDir dir;
    const std::string path = dir.File("raw.mov");
    const int w = 37, h = 23;
    MovieExportSettings m;
    ASSERT_EQ(WriteExportMovie(m, path, kRawPosition, 5.0f, 5, w, h), kOSINoErr);
    int status = -1;
    ASSERT_TRUE(magick::Available());
    RunProgram({"ffmpeg", "-v", "error", "-i", SystemPath(path), "-fps_mode", "passthrough",
                dir.SystemFile("frame-%d.png")},
               &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::string drawn = "drawn-" + std::to_string(i) + ".ppm";
        dir.Write(drawn, WritePpm(MovieFrame(i, w, h).data(), w, h));
        // compare prints the count of differing pixels on its error output.
        const std::string count = RunProgram(
            {"/usr/bin/compare", "-metric", "AE",
             dir.SystemFile("frame-" + std::to_string(i + 1) + ".png"), dir.SystemFile(drawn), "null:"},
            &status, ErrorOutput::kWithOutput);
        EXPECT_EQ(count, "0");
    }
}

TEST(MovieExportFiles, AnimatedGifAsGifsicleReadsIt) {
    TempDir dir;
    const int w = 20, h = 10;
    for (int position : {kGifPosition, kGifTransparentPosition}) {
        SCOPED_TRACE(position);
        const std::string path = dir.File("movie" + std::to_string(position) + ".gif");
        MovieExportSettings m;
        ASSERT_EQ(WriteExportMovie(m, path, position, 5.0f, 5, w, h), kOSINoErr);
        int status = -1;
        const std::string info =
            RunProgram({"gifsicle", "--info", SystemPath(path)}, &status, ErrorOutput::kWithOutput);
        EXPECT_EQ(status, 0) << info;
        EXPECT_NE(info.find("5 images"), std::string::npos) << info;
        EXPECT_NE(info.find("loop count 65535"), std::string::npos) << info;
        size_t delays = 0;
        for (size_t at = info.find("delay 0.20s"); at != std::string::npos;
             at = info.find("delay 0.20s", at + 1))
            ++delays;
        EXPECT_EQ(delays, 5u) << info;
    }
}

// Rate -> GIF delay and sample duration, from the files the tools read.
TEST(MovieExportFiles, FrameRateTable) {
    struct Case {
        float rate;
        const char* delay; // gifsicle's text
        int64_t duration;  // units of 1/600 s
    };
    const Case cases[] = {{30.0f, "delay 0.03s", 20},
                          {0.5f, "delay 1.00s", 600},
                          {600.0f, "delay 0.01s", 1},
                          {7.0f, "delay 0.14s", 85}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        MovieExportSettings gif, mov;
        const std::string gifPath = dir.File("rate.gif"), movPath = dir.File("rate.mov");
        ASSERT_EQ(WriteExportMovie(gif, gifPath, kGifPosition, c.rate, 2, 8, 8), kOSINoErr);
        ASSERT_EQ(WriteExportMovie(mov, movPath, kRawPosition, c.rate, 2, 8, 8), kOSINoErr);
        int status = -1;
        const std::string info =
            RunProgram({"gifsicle", "--info", SystemPath(gifPath)}, &status, ErrorOutput::kWithOutput);
        EXPECT_NE(info.find(c.delay), std::string::npos) << info;
        std::vector<int64_t> starts, durations;
        ASSERT_TRUE(ProbePackets(movPath, &starts, &durations));
        EXPECT_EQ(durations, std::vector<int64_t>(2, c.duration));
        EXPECT_EQ(starts[1], c.duration);
        PlaysInOurReader(movPath, 2, 8, 8, 0);
    }
}

TEST(MovieExportFiles, EndWithoutFrames) {
    TempDir dir;
    MovieExportSettings gif, mov;
    ASSERT_EQ(WriteExportMovie(gif, dir.File("empty.gif"), kGifPosition, 10.0f, 0, 16, 8), 0);
    ASSERT_EQ(WriteExportMovie(mov, dir.File("empty.mov"), kJpegPosition, 10.0f, 0, 16, 8), 0);
    // Header, screen, palette, loop block and trailer: no image.
    const std::vector<uint8_t> bytes = dir.Read("empty.gif");
    ASSERT_EQ(bytes.size(), 6u + 7 + 768 + 19 + 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "GIF8");
    EXPECT_EQ(bytes.back(), 0x3B);
    int status = -1;
    // gifsicle takes it and finds nothing to list; giftext shows the screen and the loop block.
    EXPECT_EQ(
        RunProgram({"gifsicle", "--info", dir.SystemFile("empty.gif")}, &status, ErrorOutput::kWithOutput),
        "");
    EXPECT_EQ(status, 0);
    const std::string text =
        RunProgram({"giftext", dir.SystemFile("empty.gif")}, &status, ErrorOutput::kWithOutput);
    EXPECT_EQ(status, 0);
    EXPECT_NE(text.find("Screen Size - Width = 16, Height = 8."), std::string::npos) << text;
    EXPECT_NE(text.find("Ext Code = 255"), std::string::npos) << text;
    EXPECT_EQ(text.find("Image #"), std::string::npos) << text;
    // One video track, empty, which ffprobe reads.
    const std::string said =
        ProbeStream(dir.File("empty.mov"), "codec_name,width,height,duration_ts", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "codec_name=mjpeg\nwidth=16\nheight=8\nduration_ts=0\n");
    EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "packet=pts", "-of",
                          "csv=p=0", dir.SystemFile("empty.mov")},
                         &status, ErrorOutput::kWithOutput),
              "");
    EXPECT_EQ(status, 0);
    const std::string streams = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                            "stream=codec_type", "-of", "csv=p=0",
                                            dir.SystemFile("empty.mov")},
                                           &status);
    EXPECT_EQ(streams, "video\n");
}

} // namespace
