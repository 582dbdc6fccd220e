// The player on a clock moved by hand: frames come at the times the file gives, loop or stop at
// the end, step and seek; a frame that cannot be decoded stops playback and keeps the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieOpen.h"
#include "platform/movie/OSIMoviePlayer.h"
#include "tests/platform/support/MovieFiles.h"

namespace {

const std::vector<int> kHundredths = {10, 20, 5, 50, 15};
constexpr int kW = 24, kH = 16;

bool ShowsFrame(const OSIMoviePlayer& p, int i) {
    const auto expected = MovieFrame(i, kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((p.Picture().Row(y)[x] & 0xFFFFFF) != expected[size_t(y) * kW + x]) return false;
    return true;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = MakeMovie(dir_, "m.mov", kW, kH, kHundredths, "-c:v rawvideo -pix_fmt rgb24");
        ASSERT_FALSE(path_.empty());
        ASSERT_TRUE(ProbePackets(path_, &starts_, &durations_));
        ASSERT_EQ(starts_.size(), kHundredths.size());
        duration_ = starts_.back() + durations_.back();
    }
    std::unique_ptr<OSIMoviePlayer> Open(const std::string& path) {
        std::unique_ptr<OSIMovieSource> source;
        EXPECT_EQ(OSIOpenMovie(path, &source), kOSINoErr);
        if (!source) return nullptr;
        return std::make_unique<OSIMoviePlayer>(std::move(source), clock_);
    }
    // The frame ffprobe's times put on show at `units` of 1/600 s.
    int ExpectedFrame(int64_t units) const {
        int f = 0;
        for (size_t i = 0; i < starts_.size(); ++i)
            if (starts_[i] <= units) f = int(i);
        return f;
    }

    TempDir dir_;
    std::string path_;
    std::vector<int64_t> starts_, durations_;
    int64_t duration_ = 0;
    FakeMovieClock clock_;
};

} // namespace

TEST_F(MoviePlayerTest, PlaysEachFrameAtItsTime) {
    clock_.now = 5.0; // the clock's own zero is not the movie's
    auto player = Open(path_);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->CurrentFrame(), 0);
    EXPECT_TRUE(ShowsFrame(*player, 0));
    EXPECT_LT(player->SecondsToNextFrame(), 0); // stopped
    player->Start();
    EXPECT_NEAR(player->SecondsToNextFrame(), starts_[1] / 600.0, 1e-9);

    // Every frame start and the moment just before it, one pass through the movie.
    std::vector<int> shown = {0};
    for (size_t i = 1; i < starts_.size(); ++i) {
        for (double t : {starts_[i] / 600.0 - 0.002, starts_[i] / 600.0}) {
            clock_.now = 5.0 + t;
            const int before = player->CurrentFrame();
            const bool changed = player->Task();
            const int expected = ExpectedFrame(int64_t(t * 600 + 1e-6));
            ASSERT_EQ(player->CurrentFrame(), expected) << "at " << t;
            EXPECT_EQ(changed, expected != before);
            if (changed) shown.push_back(player->CurrentFrame());
            EXPECT_TRUE(ShowsFrame(*player, expected));
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(player->Source().Duration(), duration_);
}

TEST_F(MoviePlayerTest, LoopsOrStopsAtTheEnd) {
    auto player = Open(path_);
    ASSERT_TRUE(player);
    player->SetLooping(true);
    player->Start();
    // Past the end by the second frame's start plus a little: the second frame again.
    clock_.now = double(duration_ + starts_[1]) / 600.0 + 0.001;
    EXPECT_TRUE(player->Task());
    EXPECT_EQ(player->CurrentFrame(), 1);
    EXPECT_TRUE(player->IsPlaying());
    clock_.now += 10 * double(duration_) / 600.0; // ten loops later, the same place
    EXPECT_FALSE(player->Task());
    EXPECT_EQ(player->CurrentFrame(), 1);

    player->Stop();
    player->SetLooping(false);
    ASSERT_EQ(player->GoToTime(0), kOSINoErr);
    player->Start();
    clock_.now += double(duration_) / 600.0 + 1.0;
    EXPECT_TRUE(player->Task());
    EXPECT_EQ(player->CurrentFrame(), int32_t(starts_.size()) - 1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->CurrentTime(), duration_);
    // Playing again from the end starts over.
    player->Start();
    EXPECT_EQ(player->CurrentTime(), 0);
    EXPECT_TRUE(player->Task());
    EXPECT_EQ(player->CurrentFrame(), 0);
}

TEST_F(MoviePlayerTest, StepsAndSeeks) {
    auto player = Open(path_);
    ASSERT_TRUE(player);
    player->Start();
    ASSERT_EQ(player->Step(1), kOSINoErr);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->CurrentFrame(), 1);
    EXPECT_EQ(player->CurrentTime(), starts_[1]);
    EXPECT_TRUE(ShowsFrame(*player, 1));
    clock_.now += 3; // stopped: the clock moves nothing
    EXPECT_FALSE(player->Task());
    EXPECT_EQ(player->CurrentFrame(), 1);
    ASSERT_EQ(player->Step(-10), kOSINoErr);
    EXPECT_EQ(player->CurrentFrame(), 0);
    ASSERT_EQ(player->Step(100), kOSINoErr);
    EXPECT_EQ(player->CurrentFrame(), 4);
    ASSERT_EQ(player->GoToTime(starts_[2] + 1), kOSINoErr);
    EXPECT_EQ(player->CurrentFrame(), 2);
    EXPECT_TRUE(ShowsFrame(*player, 2));
    ASSERT_EQ(player->GoToTime(-50), kOSINoErr);
    EXPECT_EQ(player->CurrentFrame(), 0);
    // Seeking while playing plays on from there.
    player->Start();
    ASSERT_EQ(player->GoToTime(starts_[3]), kOSINoErr);
    EXPECT_TRUE(player->IsPlaying());
    clock_.now += double(starts_[4] - starts_[3]) / 600.0;
    EXPECT_TRUE(player->Task());
    EXPECT_EQ(player->CurrentFrame(), 4);
}

TEST_F(MoviePlayerTest, ADamagedFrameStopsPlaybackAndKeepsThePicture) {
    const std::string path = MakeMovie(dir_, "j.mov", kW, kH, kHundredths, "-c:v mjpeg -q:v 2");
    ASSERT_FALSE(path.empty());
    std::vector<uint8_t> bytes = dir_.Read("j.mov");
    // The third JPEG stream's start marker is wiped.
    const uint8_t soi[3] = {0xFF, 0xD8, 0xFF};
    auto at = bytes.begin();
    for (int n = 0; n < 3; ++n) {
        at = std::search(n ? at + 1 : at, bytes.end(), soi, soi + 3);
        ASSERT_NE(at, bytes.end());
    }
    std::fill(at, at + 3, uint8_t(0));
    dir_.Write("j.mov", bytes);

    auto player = Open(path);
    ASSERT_TRUE(player);
    player->Start();
    clock_.now = double(starts_[1]) / 600.0;
    EXPECT_TRUE(player->Task());
    clock_.now = double(starts_[2]) / 600.0;
    EXPECT_FALSE(player->Task());
    EXPECT_EQ(player->LastError(), kOSIErrOpen);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->CurrentFrame(), 1);
    // Frame 1's picture, within JPEG's error.
    const auto expected = MovieFrame(1, kW, kH);
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            worst = std::max(
                worst, ChannelDistance(player->Picture().Row(y)[x], expected[size_t(y) * kW + x]));
    EXPECT_LE(worst, 12);
    // Stepping past the damaged frame works.
    ASSERT_EQ(player->Step(2), kOSINoErr);
    EXPECT_EQ(player->CurrentFrame(), 3);
}

namespace {

// Three frames of 100 units at 2^31 - 1 units a second (47 ns each), every decode counted.
class CountingSource final : public OSIMovieSource {
public:
    CountingSource() {
        size_.Set(8, 8);
        EXPECT_TRUE(SetTiming(INT32_MAX, {100, 100, 100}));
    }
    OSIErr DecodeFrame(int32_t index, OSIImage& into) override {
        ++*decodes;
        for (int32_t y = 0; y < into.Height(); ++y)
            std::fill(into.Row(y), into.Row(y) + into.Width(), uint32_t(index) * 0x404040u);
        return kOSINoErr;
    }
    int* decodes = nullptr;
};

} // namespace

// However short the frames, playback shows at most one a refresh and decodes no frame it does
// not show: driven the way the controller's timer drives it (each wait as the player asks),
// and called far more often than the display refreshes.
TEST(MoviePlayerRefresh, AHugeTimeScaleDecodesOnlyTheFramesShown) {
    for (const double hz : {60.0, 144.0}) {
        for (const bool askedWaits : {true, false}) {
            SCOPED_TRACE(std::to_string(hz) + (askedWaits ? " Hz, waits asked" : " Hz, every ms"));
            FakeMovieClock clock;
            int decodes = 0;
            auto source = std::make_unique<CountingSource>();
            source->decodes = &decodes;
            OSIMoviePlayer player(std::move(source), clock);
            player.SetRefreshRate(hz);
            player.SetLooping(true);
            player.Start();
            decodes = 0;
            int shown = 0, tasks = 0;
            // A simulated second; the count of tasks is bounded so that a player that asks for
            // a wait of nanoseconds ends the loop too.
            while (clock.now < 1.0 && tasks < 100000) {
                ++tasks;
                if (player.Task()) ++shown;
                clock.now += askedWaits ? std::max(player.SecondsToNextFrame(), 1e-9) : 0.001;
            }
            EXPECT_EQ(decodes, shown);
            EXPECT_LE(decodes, int(hz) + 1);
            // It still plays: the picture changes at most refreshes.
            EXPECT_GE(decodes, int(hz) / 3);
            EXPECT_TRUE(player.IsPlaying());
        }
    }
}
