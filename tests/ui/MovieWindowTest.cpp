// The movie display window on the headless desk: its size and place, playback by the host timer
// on a clock moved by hand, clicks and keys handed to the controller, and what a file that is not
// a movie leaves behind (nothing).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieController.h"
#include "platform/movie/OSIMoviePlayer.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/platform/support/MovieFiles.h"
#include "tests/ui/support/PollScript.h"
#include "ui/moviewin/OSIDisplayMovie.h"

namespace {

class MovieWindowTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSISetMovieClock(&clock_);
    }
    void TearDown() override {
        delete w_;
        w_ = nullptr;
        OSISetMovieClock(nullptr);
        InterfaceTest::TearDown();
    }
    OSIDisplayMovie* Open(const std::string& path) {
        w_ = OSIDisplayMovie::Create(OSIString(path.c_str()));
        Drain();
        return w_;
    }
    // The screen pixel at (h, v) of the window's content.
    uint32_t ContentAt(int h, int v) const {
        const OSIPoint o = w_->GetContentOrigin();
        return ScreenAt(o.h + h, o.v + v);
    }
    // Pumps until the controller's timer has shown `frame` (the timer waits at most 100 ms).
    bool WaitForFrame(int frame) {
        for (int i = 0; i < 400 && w_->GetMovie()->CurrentFrame() != frame; ++i)
            Pump(1);
        Drain();
        return w_->GetMovie()->CurrentFrame() == frame;
    }
    void ClickContent(int h, int v) {
        const OSIPoint o = w_->GetContentOrigin();
        HostInputMouseMove(o.h + h, o.v + v);
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
        Drain();
    }
    void Key(int key) {
        HostInputKey(key, true);
        HostInputKey(key, false);
        Drain();
    }
    OSIPoint PartCentre(OSIMovieController::Part part) const {
        const OSIRect r = w_->GetController()->PartRect(part);
        OSIPoint p;
        p.Set((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return p;
    }

    TempDir dir_;
    FakeMovieClock clock_;
    OSIDisplayMovie* w_ = nullptr;
};

// The quadrant colours of frame i at the movie's pixel (x, y) of a w x h movie.
uint32_t Drawn(int i, int w, int h, int x, int y) {
    return MovieFrame(i, w, h)[size_t(y) * size_t(w) + size_t(x)];
}

} // namespace

TEST_F(MovieWindowTest, OpensCentredUnderItsControllerAndPlaysInALoop) {
    const int w = 320, h = 240;
    const std::string path =
        MakeMovie(dir_, "big.mov", w, h, {10, 10, 10}, "-c:v rawvideo -pix_fmt rgb24");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(Open(path));
    const OSIPoint size = w_->GetSize();
    EXPECT_EQ(size.h, w);
    EXPECT_EQ(size.v, h + OSIMovieController::kBarHeight);
    const OSIPoint origin = w_->GetContentOrigin();
    EXPECT_EQ(origin.h, 1024 / 2 - w / 2);
    EXPECT_EQ(origin.v, 768 / 2 - (h + OSIMovieController::kBarHeight) / 2);
    EXPECT_TRUE(w_->IsVisible());
    EXPECT_EQ(w_->GetTitle().Length(), 0);
    EXPECT_EQ(w_->GetFlags() & 0xFFFF, OSIDisplayMovie::kFlags);
    EXPECT_EQ(w_->GetMessageSink(), w_->GetController());
    EXPECT_TRUE(w_->GetMovie()->IsPlaying());
    EXPECT_TRUE(w_->GetMovie()->IsLooping());
    for (auto [x, y] : {std::pair{10, 10}, {w - 10, 10}, {10, h - 10}, {w - 10, h - 10}})
        EXPECT_EQ(ContentAt(x, y), Drawn(0, w, h, x, y));

    // The host timer brings each frame when the clock reaches it, then the loop starts over.
    clock_.now = 0.1;
    ASSERT_TRUE(WaitForFrame(1));
    EXPECT_EQ(ContentAt(10, 10), Drawn(1, w, h, 10, 10));
    EXPECT_EQ(ContentAt(w - 10, h - 10), Drawn(1, w, h, w - 10, h - 10));
    clock_.now = 0.2;
    ASSERT_TRUE(WaitForFrame(2));
    EXPECT_EQ(ContentAt(10, h - 10), Drawn(2, w, h, 10, h - 10));
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/movie-window.png"));
    clock_.now = double(w_->GetMovie()->Source().Duration()) / 600.0 + 0.01;
    ASSERT_TRUE(WaitForFrame(0));
    EXPECT_TRUE(w_->GetMovie()->IsPlaying());
    EXPECT_EQ(ContentAt(10, 10), Drawn(0, w, h, 10, 10));
}

TEST_F(MovieWindowTest, AFileThatIsNotAMovieOpensNoWindow) {
    const std::string text = "no movie in here, just words";
    dir_.Write("words.mov", std::vector<uint8_t>(text.begin(), text.end()));
    const std::string png = MakeMovie(dir_, "png.mov", 16, 16, {10}, "-c:v png");
    ASSERT_FALSE(png.empty());
    Drain();
    const HostPixels before = HostScreen();
    for (const std::string& path : {dir_.File("words.mov"), png, dir_.File("missing.mov")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_EQ(OSIWindow::GetFront(false), desk);
    }
    EXPECT_TRUE(HostScreen().pixels == before.pixels);
}

TEST_F(MovieWindowTest, ClicksAndKeysReachTheController) {
    const int w = 16, h = 12; // narrower than the bar: the bar sets the width
    const std::string path =
        MakeMovie(dir_, "small.mov", w, h, {10, 10, 10, 10}, "-c:v mjpeg -q:v 2");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(w_->GetSize().h, OSIMovieController::kMinWidth);
    EXPECT_EQ(w_->GetSize().v, h + OSIMovieController::kBarHeight);
    OSIMoviePlayer& movie = *w_->GetMovie();

    OSIPoint p = PartCentre(OSIMovieController::kPlayPart);
    ClickContent(p.h, p.v);
    EXPECT_FALSE(movie.IsPlaying());
    p = PartCentre(OSIMovieController::kStepForwardPart);
    ClickContent(p.h, p.v);
    EXPECT_EQ(movie.CurrentFrame(), 1);
    Key(VK_RIGHT);
    EXPECT_EQ(movie.CurrentFrame(), 2);
    p = PartCentre(OSIMovieController::kStepBackPart);
    ClickContent(p.h, p.v);
    Key(VK_LEFT);
    EXPECT_EQ(movie.CurrentFrame(), 0);
    // A click on the picture itself is nobody's.
    ClickContent(w / 2, h / 2);
    EXPECT_EQ(movie.CurrentFrame(), 0);
    EXPECT_FALSE(movie.IsPlaying());
    Key(VK_SPACE);
    EXPECT_TRUE(movie.IsPlaying());
    Key(VK_SPACE);
    EXPECT_FALSE(movie.IsPlaying());

    // Dragging the thumb to the bar's right end shows the last frame, then back to the start.
    const OSIRect bar = w_->GetController()->PartRect(OSIMovieController::kPositionPart);
    const OSIPoint o = w_->GetContentOrigin();
    const int y = o.v + (bar.top + bar.bottom) / 2;
    std::vector<int> seen;
    PollScript script;
    script.Run({[&] { HostInputMouseMove(o.h + bar.right + 20, y); },
                [&] { seen.push_back(movie.CurrentFrame()); },
                [&] { HostInputMouseMove(o.h + bar.left + 2, y); },
                [&] { seen.push_back(movie.CurrentFrame()); },
                [&] { HostInputButton(VK_LBUTTON, false); }});
    HostInputMouseMove(o.h + bar.left + 20, y);
    HostInputButton(VK_LBUTTON, true);
    Drain();
    EXPECT_EQ(seen, (std::vector<int>{3, 0}));
    EXPECT_FALSE(movie.IsPlaying());
}

TEST_F(MovieWindowTest, ClosingReleasesTheMovieAndItsTimer) {
    const std::string path =
        MakeMovie(dir_, "m.mov", 32, 24, {5, 5}, "-c:v rawvideo -pix_fmt rgb24");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(Open(path));
    HostWindow* handle = w_->GetHandle();
    w_->CloseMovie();
    EXPECT_EQ(w_->GetMessageSink(), nullptr);
    delete w_;
    w_ = nullptr;
    EXPECT_FALSE(HostIsWindow(handle));
    // Nothing of the movie is left to run: the queue stays quiet.
    clock_.now = 10;
    Pump(20);
    EXPECT_EQ(OSIWindow::GetFront(false), desk);
}

TEST_F(MovieWindowTest, AnAnimatedGifPlaysInTheWindow) {
    const std::string gif = dir_.File("a.gif");
    int status = 0;
    RunProgram({MagickConvert(), "-delay", "10", "-size", "48x32", "xc:navy", "-delay", "10", "-size",
                "48x32", "xc:red", SystemPath(gif)},
               &status, ErrorOutput::kWithOutput);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(Open(gif));
    EXPECT_EQ(w_->GetSize().h, OSIMovieController::kMinWidth);
    EXPECT_EQ(w_->GetSize().v, 32 + OSIMovieController::kBarHeight);
    EXPECT_EQ(ContentAt(24, 16), 0x000080u);
    clock_.now = 0.1;
    ASSERT_TRUE(WaitForFrame(1));
    EXPECT_EQ(ContentAt(24, 16), 0xFF0000u);
    clock_.now = 0.2;
    ASSERT_TRUE(WaitForFrame(0));
}

// A movie larger than the screen opens in a window that fits on it, the movie scaled down with
// its shape kept; the window holds no copy of the movie at its own size.
TEST_F(MovieWindowTest, AMovieLargerThanTheScreenIsShownScaledDown) {
    const int w = 2048, h = 1536;
    const std::string gif = dir_.File("wide.gif");
    int status = 0;
    RunProgram({MagickConvert(), "-size", "2048x1536", "xc:navy", "-fill", "red", "-draw",
                "rectangle 0,0 1023,767", SystemPath(gif)},
               &status, ErrorOutput::kWithOutput);
    ASSERT_EQ(status, 0);
    const int64_t screen = int64_t(w) * h * 4;
    PeakHeap heap;
    ASSERT_TRUE(Open(gif));
    if (PeakHeap::Available()) {
        // The composed screen and the picture on show, and little else.
        EXPECT_LT(heap.PeakBytes(), 2 * screen + screen / 4);
    }
    const OSIRect frame = w_->GetFrameRect();
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    EXPECT_LE(frame.right, 1024);
    EXPECT_LE(frame.bottom, 768);
    // The height sets the scale: 768 less the frame and the rows above it, less the bar.
    const OSIRect movie = w_->GetController()->GetMovieRect();
    const int shownH = 768 - 24 - OSIMovieController::kBarHeight;
    EXPECT_EQ(movie.bottom - movie.top, shownH);
    EXPECT_EQ(movie.right - movie.left, w * shownH / h);
    EXPECT_EQ(w_->GetSize().h, movie.right);
    EXPECT_EQ(w_->GetSize().v, shownH + OSIMovieController::kBarHeight);
    // The red quarter at the top left, navy beside and below it.
    const int mw = movie.right, mh = movie.bottom;
    EXPECT_EQ(ContentAt(mw / 4, mh / 4), 0xFF0000u);
    EXPECT_EQ(ContentAt(mw / 2 - 2, mh / 2 - 2), 0xFF0000u);
    EXPECT_EQ(ContentAt(mw / 2 + 2, mh / 4), 0x000080u);
    EXPECT_EQ(ContentAt(mw / 4, mh / 2 + 2), 0x000080u);
    EXPECT_EQ(ContentAt(mw - 1, mh - 1), 0x000080u);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/movie-window-scaled.png"));
}
