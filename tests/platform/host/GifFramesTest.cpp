// The host layer's GIF decoder against ImageMagick: an animation that convert writes with
// frames placed inside the screen, each disposal method, local colour maps and an interlaced
// frame; every composed frame equals convert's coalesced frame, with the delays and repeat
// count as written. A truncated file keeps its whole frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/HostGif.h"
#include "tests/fixtures/Magick.h"
#include "tests/fixtures/TempDir.h"

namespace {

class GifFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV_REQUIRE_MAGICK();
        // Red screen with a transparent band; blue cleared to the background after it; lime
        // restored to what was under it; yellow, interlaced, kept.
        ASSERT_TRUE(magick::Run(Join(
            Join(Words("-dispose None -delay 10 -page 16x12+0+0 -size 16x12 xc:red -fill none"),
                 {"-draw", "rectangle 0,9 15,11"}),
            Join(Words("-dispose Background -delay 20 -page 16x12+2+3 -size 6x4 xc:blue "
                       "-dispose Previous -delay 30 -page 16x12+8+5 -size 5x5 xc:lime "
                       "-dispose None -delay 40 -page 16x12+1+1 -size 3x3 xc:yellow "
                       "-interlace GIF -loop 3"),
                 {dir_.SystemFile("anim.gif")}))));
        ASSERT_TRUE(magick::Run({dir_.SystemFile("anim.gif"), "-coalesce", "-depth", "8", "+adjoin",
                                 "rgba:" + dir_.SystemFile("frame-%d.rgba")}));
        bytes_ = dir_.Read("anim.gif");
    }
    std::vector<uint32_t> Expected(int k) {
        return magick::FromRgba(dir_.Read("frame-" + std::to_string(k) + ".rgba"));
    }
    static std::vector<uint32_t> Screen(const HostGif& g) {
        return std::vector<uint32_t>(g.Screen(), g.Screen() + g.Width() * g.Height());
    }
    TempDir dir_;
    std::vector<uint8_t> bytes_;
};

TEST_F(GifFramesTest, EveryFrameComposedAsImageMagickCoalescesIt) {
    std::unique_ptr<HostGif> gif;
    ASSERT_EQ(HostGif::Open(bytes_.data(), bytes_.size(), 1 << 20, &gif), HostDecodeStatus::kOk);
    ASSERT_EQ(gif->Width(), 16);
    ASSERT_EQ(gif->Height(), 12);
    ASSERT_EQ(gif->FrameCount(), 4);
    // The repeats after the first play, as stored: convert writes -loop 3 as 2.
    EXPECT_EQ(gif->LoopCount(), 2);
    const int delays[4] = {10, 20, 30, 40}, disposals[4] = {1, 2, 3, 1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(gif->Frame(k).delay, delays[k]);
        // convert writes None as "keep" (1).
        EXPECT_EQ(gif->Frame(k).disposal == 0 ? 1 : gif->Frame(k).disposal, disposals[k]);
        ASSERT_EQ(gif->NextFrame(), HostDecodeStatus::kOk);
        EXPECT_EQ(gif->Current(), k);
        EXPECT_EQ(magick::CountDiffering(Screen(*gif), Expected(k)), 0);
    }
    // The frames really differ: where blue was, cleared to transparent, and lime restored.
    EXPECT_EQ(Screen(*gif)[4 * 16 + 5], 0u);
    EXPECT_EQ(Screen(*gif)[6 * 16 + 10], 0xFFFF0000u);
    EXPECT_EQ(gif->NextFrame(), HostDecodeStatus::kDamaged); // after the last
    gif->Rewind();
    ASSERT_EQ(gif->NextFrame(), HostDecodeStatus::kOk);
    EXPECT_EQ(magick::CountDiffering(Screen(*gif), Expected(0)), 0);
}

TEST_F(GifFramesTest, ATruncatedFileKeepsItsWholeFrames) {
    std::vector<uint8_t> cut(bytes_.begin(), bytes_.end() - 5);
    std::unique_ptr<HostGif> gif;
    ASSERT_EQ(HostGif::Open(cut.data(), cut.size(), 1 << 20, &gif), HostDecodeStatus::kOk);
    ASSERT_EQ(gif->FrameCount(), 3);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(gif->NextFrame(), HostDecodeStatus::kOk);
        EXPECT_EQ(magick::CountDiffering(Screen(*gif), Expected(k)), 0);
    }
    // Cut inside the first frame: nothing to show.
    cut.resize(40);
    EXPECT_EQ(HostGif::Open(cut.data(), cut.size(), 1 << 20, &gif), HostDecodeStatus::kDamaged);
    EXPECT_FALSE(gif);
    // A screen past the cap is refused before anything is allocated.
    EXPECT_EQ(HostGif::Open(bytes_.data(), bytes_.size(), 16 * 12 - 1, &gif),
              HostDecodeStatus::kRefused);
}

} // namespace
