// Animated GIFs made by ImageMagick: frames composed with their disposal as ImageMagick's
// coalesce composes them, times from the stored delays, playback and stepping back on a clock
// moved by hand; damaged and oversized files refused.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieGif.h"
#include "platform/movie/OSIMovieOpen.h"
#include "platform/movie/OSIMoviePlayer.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/platform/support/MovieFiles.h"

namespace {

constexpr int kW = 40, kH = 30;

// Navy screen; a red square disposed to the background, a yellow one disposed to what was
// before it, a lime one kept. Delays 10, 20, 0 and 5 hundredths.
std::string MakeDisposalGif(const TempDir& dir) {
    const std::string path = dir.File("dispose.gif");
    int status = 0;
    RunProgram(Join(Join({MagickConvert()}, Words("-delay 10 -dispose None -size 40x30 xc:navy"
                          " -delay 20 -dispose Background -page +5+5 -size 10x10 xc:red"
                          " -delay 0 -dispose Previous -page +20+10 -size 10x10 xc:yellow"
                          " -delay 5 -dispose None -page +0+0 -size 6x6 xc:lime -loop 0")),
                    {SystemPath(path)}),
               &status, ErrorOutput::kWithOutput);
    return status == 0 ? path : std::string();
}

// ImageMagick's own composition of every frame, transparent parts black.
std::vector<PpmImage> Coalesced(const TempDir& dir, const std::string& gif, int frames) {
    std::vector<PpmImage> out;
    int status = 0;
    RunProgram({MagickConvert(), SystemPath(gif), "-coalesce", "-background", "black", "-alpha",
                "remove", "-alpha", "off", dir.SystemFile("c-%d.ppm")},
               &status, ErrorOutput::kWithOutput);
    for (int i = 0; i < frames && status == 0; ++i) {
        PpmImage p;
        if (!ReadPpm(dir.Read("c-" + std::to_string(i) + ".ppm"), &p)) break;
        out.push_back(std::move(p));
    }
    return out;
}

// The delays ImageMagick reads from the file.
std::vector<int> Delays(const std::string& gif) {
    std::istringstream in(RunProgram({"/usr/bin/identify", "-format", "%T\\n", SystemPath(gif)}));
    std::vector<int> d;
    for (int v; in >> v;)
        d.push_back(v);
    return d;
}

bool Same(const OSIImage& ours, const std::vector<uint32_t>& theirs) {
    for (int y = 0; y < ours.Height(); ++y)
        for (int x = 0; x < ours.Width(); ++x)
            if ((ours.Row(y)[x] & 0xFFFFFF) != theirs[size_t(y) * ours.Width() + x]) return false;
    return true;
}

} // namespace

TEST(MovieGif, DisposalAndDelaysAsImageMagickReadsThem) {
    TempDir dir;
    const std::string gif = MakeDisposalGif(dir);
    ASSERT_FALSE(gif.empty());
    const auto theirs = Coalesced(dir, gif, 4);
    ASSERT_EQ(theirs.size(), 4u);
    ASSERT_EQ(Delays(gif), (std::vector<int>{10, 20, 0, 5}));

    std::unique_ptr<OSIMovieSource> movie;
    ASSERT_EQ(OSIOpenMovie(gif, &movie), kOSINoErr);
    EXPECT_EQ(movie->GetFrameSize().h, kW);
    EXPECT_EQ(movie->GetFrameSize().v, kH);
    EXPECT_EQ(movie->TimeScale(), 100);
    ASSERT_EQ(movie->FrameCount(), 4);
    // The stored delays; the frame of no delay shows for the viewers' usual tenth of a second.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(movie->FrameStart(i), (std::vector<int64_t>{0, 10, 30, 40, 45})[size_t(i)]);
    std::unique_ptr<OSIImage> frame(OSIImage::Create(kW, kH));
    // In order, then backwards (each step back composes again from the first frame).
    for (int i : {0, 1, 2, 3, 2, 0, 3}) {
        SCOPED_TRACE(i);
        ASSERT_EQ(movie->DecodeFrame(i, *frame), kOSINoErr);
        EXPECT_TRUE(Same(*frame, theirs[size_t(i)].pixels));
    }
    // The disposals themselves: the red square's place cleared (black), the yellow one's
    // restored to navy under the lime square's frame.
    ASSERT_EQ(movie->DecodeFrame(2, *frame), kOSINoErr);
    EXPECT_EQ(frame->Row(7)[7] & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(frame->Row(12)[22] & 0xFFFFFF, 0xFFFF00u);
    ASSERT_EQ(movie->DecodeFrame(3, *frame), kOSINoErr);
    EXPECT_EQ(frame->Row(12)[22] & 0xFFFFFF, 0x000080u);
    EXPECT_EQ(frame->Row(1)[1] & 0xFFFFFF, 0x00FF00u);
}

// Whole frames that ImageMagick optimises into changed rectangles and transparent pixels come
// back as the frames drawn.
TEST(MovieGif, OptimisedFramesComposeToTheFramesDrawn) {
    TempDir dir;
    std::vector<std::string> frames;
    std::vector<std::vector<uint32_t>> drawn;
    for (int i = 0; i < 5; ++i) {
        std::vector<uint32_t> p(size_t(kW) * kH, 0x204060);
        for (int y = 4; y < 12; ++y)
            for (int x = 3 + i * 6; x < 11 + i * 6; ++x)
                p[size_t(y) * kW + x] = i % 2 ? 0xF0C000 : 0xC00020;
        drawn.push_back(p);
        const std::string name = "g" + std::to_string(i) + ".ppm";
        dir.Write(name, WritePpm(p.data(), kW, kH));
        frames.push_back(dir.SystemFile(name));
    }
    const std::string gif = dir.File("opt.gif");
    int status = 0;
    RunProgram(Join(Join({MagickConvert(), "-delay", "7"}, frames), {"-layers", "Optimize", SystemPath(gif)}),
               &status, ErrorOutput::kWithOutput);
    ASSERT_EQ(status, 0);
    // The optimiser did make frames smaller than the screen.
    const std::string sizes = RunProgram({"/usr/bin/identify", "-format", "%wx%h ", SystemPath(gif)});
    EXPECT_NE(sizes, "40x30 40x30 40x30 40x30 40x30 ") << sizes;

    std::unique_ptr<OSIMovieSource> movie;
    ASSERT_EQ(OSIOpenMovie(gif, &movie), kOSINoErr);
    ASSERT_EQ(movie->FrameCount(), 5);
    EXPECT_EQ(movie->Duration(), 35);
    std::unique_ptr<OSIImage> frame(OSIImage::Create(kW, kH));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(movie->DecodeFrame(i, *frame), kOSINoErr);
        EXPECT_TRUE(Same(*frame, drawn[size_t(i)])) << i;
    }
}

TEST(MovieGif, PlaysAtItsDelaysOnTheClock) {
    TempDir dir;
    const std::string gif = MakeDisposalGif(dir);
    ASSERT_FALSE(gif.empty());
    const auto theirs = Coalesced(dir, gif, 4);
    ASSERT_EQ(theirs.size(), 4u);
    std::unique_ptr<OSIMovieSource> source;
    ASSERT_EQ(OSIOpenMovie(gif, &source), kOSINoErr);
    FakeMovieClock clock;
    OSIMoviePlayer player(std::move(source), clock);
    player.SetLooping(true);
    player.Start();
    const struct {
        double at;
        int frame;
    } steps[] = {{0.09, 0}, {0.10, 1}, {0.29, 1}, {0.30, 2},
                 {0.40, 3}, {0.44, 3}, {0.45, 0}, {0.55, 1}};
    for (const auto& s : steps) {
        clock.now = s.at;
        (void)player.Task();
        EXPECT_EQ(player.CurrentFrame(), s.frame) << "at " << s.at;
        EXPECT_TRUE(Same(player.Picture(), theirs[size_t(s.frame)].pixels)) << "at " << s.at;
    }
    ASSERT_EQ(player.Step(-1), kOSINoErr);
    EXPECT_EQ(player.CurrentFrame(), 0);
    EXPECT_TRUE(Same(player.Picture(), theirs[0].pixels));
}

TEST(MovieGif, RefusesDamagedAndOversizedFiles) {
    TempDir dir;
    const std::string gif = MakeDisposalGif(dir);
    ASSERT_FALSE(gif.empty());
    const auto bytes = dir.Read("dispose.gif");
    auto huge = bytes; // a 65535 x 65535 screen
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
    const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 13);
    std::vector<uint8_t> garbage = {'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0, 0, 0};
    for (char c : std::string("then nothing of the kind"))
        garbage.push_back(uint8_t(c));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        OSIErr status;
    };
    const Case cases[] = {
        {"screen 65535 squared", huge, kOSIErrMemory},
        {"header alone", header, kOSIErrOpen},
        {"words after the screen", garbage, kOSIErrOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("bad.gif", c.bytes);
        std::unique_ptr<OSIMovieSource> movie;
        PeakHeap heap;
        EXPECT_EQ(OSIOpenMovie(dir.File("bad.gif"), &movie), c.status);
        EXPECT_FALSE(movie);
        if (PeakHeap::Available()) {
            EXPECT_LT(heap.PeakBytes(), 1 << 20);
        }
    }
    // Cut inside the last frame: the frames before it still play.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 8);
    dir.Write("cut.gif", cut);
    std::unique_ptr<OSIMovieSource> movie;
    ASSERT_EQ(OSIOpenMovie(dir.File("cut.gif"), &movie), kOSINoErr);
    EXPECT_EQ(movie->FrameCount(), 3);
}

// A tiny file declaring a large screen costs the composed screen and the picture on show, not
// a spare copy of it besides: its price is the screen, whatever the file's size.
TEST(MovieGif, AScreenCostsOneComposedScreenBesideThePicture) {
    constexpr int kSide = 2048;
    TempDir dir;
    dir.Write("dot.gif", OneDotGif(kSide, kSide, 0xE03010));
    const std::string gif = dir.File("dot.gif");
    ASSERT_EQ(dir.Read("dot.gif").size(), 49u);
    // ImageMagick reads it as we meant it: a 2048 x 2048 screen, one 1 x 1 frame of that colour.
    EXPECT_EQ(RunProgram({"/usr/bin/identify", "-format", "%W %H %w %h %[pixel:p{0,0}]", SystemPath(gif)}),
              "2048 2048 1 1 srgb(224,48,16)");

    const int64_t screen = int64_t(kSide) * kSide * 4;
    PeakHeap heap;
    std::unique_ptr<OSIMovieSource> source;
    ASSERT_EQ(OSIOpenMovie(gif, &source), kOSINoErr);
    FakeMovieClock clock;
    OSIMoviePlayer player(std::move(source), clock);
    player.SetLooping(true);
    player.Start();
    clock.now = 0.25;
    (void)player.Task();
    EXPECT_EQ(player.Picture().Row(0)[0] & 0xFFFFFF, 0xE03010u);
    EXPECT_EQ(player.Picture().Row(0)[1] & 0xFFFFFF, 0u);
    EXPECT_EQ(player.Picture().Row(kSide - 1)[kSide - 1] & 0xFFFFFF, 0u);
    if (PeakHeap::Available()) {
        EXPECT_GE(heap.PeakBytes(), 2 * screen);
        EXPECT_LT(heap.PeakBytes(), 2 * screen + screen / 4);
    }
}
