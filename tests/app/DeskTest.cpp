#include <fstream>

#include "buildtools/rescomp/ResPict.h"
#include "platform/windows/OSIScreen.h"
#include "tests/app/AppFixture.h"
#include "tests/fixtures/GoldenImage.h"

namespace {
class Framed : public OSIWindow {
public:
    Framed(int left, int top, int width, int height, uint32_t flags = 2) : OSIWindow(0, flags) {
        OSIPoint size;
        size.Set(width, height);
        SetSize(size);
        OSIPoint at;
        at.Set(left + 1, top + 1); // kind 2: the content sits one pixel inside the frame
        MoveTo(at);
        Show(true);
    }
};

uint32_t Rgb(uint32_t p) {
    return p & 0xFFFFFF;
}
} // namespace

TEST_F(AppDeskTest, BackgroundWordsRepaintOnlyWhenTheyChange) {
    EXPECT_EQ(desk->GetBackground(), 0x88888804u); // the mode byte 255 is kept as 4
    EXPECT_FALSE(DeskHasUpdate());
    desk->SetBackground(0x888888FF); // stored with mode 4, so it differs: repaint again
    EXPECT_TRUE(DeskHasUpdate());
    Paint();
    desk->SetBackground(0x88888804);
    EXPECT_FALSE(DeskHasUpdate());
    desk->SetGradient(7);
    EXPECT_EQ(desk->GetGradient(), 1);
    EXPECT_TRUE(DeskHasUpdate());
    Paint();
    desk->SetGradient(1);
    EXPECT_FALSE(DeskHasUpdate());
}

TEST_F(AppDeskTest, SolidColourWithGradientSaturatesPerChannel) {
    desk->SetBackground(0xF0F0F004);
    desk->SetGradient(1);
    desk->RenderTile(0, 0);
    EXPECT_EQ(Rgb(desk->TileImage()->Row(0)[0]), 0xFFFFFFu); // 240 + 32 saturates
    desk->SetBackground(0x64203C04);                         // (100, 32, 60)
    desk->RenderTile(3, 0);
    EXPECT_EQ(Rgb(desk->TileImage()->Row(0)[5]), 0x84405Cu); // + 32 each
    desk->RenderTile(0, 5);                                  // screen rows 640..767
    const uint32_t last = Rgb(desk->TileImage()->Row(127)[0]);
    EXPECT_EQ(last, 0xE4A0BCu); // + 128 at the bottom of a 768-row screen
    // Without the gradient, the colour as it is.
    desk->SetGradient(0);
    desk->RenderTile(1, 1);
    EXPECT_EQ(Rgb(desk->TileImage()->Row(50)[50]), 0x64203Cu);
}

TEST_F(AppDeskTest, PatternsAreBrightenedByEightyWithoutGradient) {
    desk->SetGradient(0);
    desk->SetBackground(0x12345602); // pattern 8102 whatever the colour bytes
    std::unique_ptr<OSIImage> pattern(OSILoadPicture(8102));
    ASSERT_NE(pattern, nullptr);
    desk->RenderTile(2, 3);
    for (int y : {0, 17, 127})
        for (int x : {0, 64, 127})
            EXPECT_EQ(desk->TileImage()->Row(y)[x], pattern->Row(y)[x] + 0x505050u);
}

TEST_F(AppDeskTest, TilesCoveredByOneWindowAreSkipped) {
    auto* one = new Framed(128, 128, 126, 126); // frame 128..256 in both directions
    EXPECT_FALSE(desk->IsTileVisible(1, 1));
    EXPECT_TRUE(desk->IsTileVisible(2, 1));
    auto* left = new Framed(256, 128, 62, 126);  // frame 256..320
    auto* right = new Framed(320, 128, 62, 126); // 320..384: together they cover tile (2, 1)
    EXPECT_TRUE(desk->IsTileVisible(2, 1));
    delete one;
    delete left;
    delete right;
    EXPECT_TRUE(desk->IsTileVisible(1, 1));
}

TEST_F(AppDeskTest, ShadowCompositeMatchesTheGolden) {
    desk->SetBackground(0xC8C8C804);
    desk->SetGradient(0);
    auto* a = new Framed(20, 16, 58, 48); // frame 20..80 x 16..66
    auto* b = new Framed(60, 50, 40, 40); // overlaps a's shadow: both darken
    auto* popup = new Framed(10, 100, 30, 20, 2 | OSIWindow::kNoShadow);
    desk->RenderTile(0, 0);
    desk->DrawShadows(0, 0);
    const OSIImage& tile = *desk->TileImage();
    rescomp::Picture got;
    got.width = tile.Width();
    got.height = tile.Height();
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            got.pixels.push_back(0xFF000000u | Rgb(tile.Row(y)[x]));
    const rescomp::Picture want = golden::Load(got, "app/golden/desk-shadow");
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    EXPECT_EQ(want.pixels, got.pixels);
    // Sanity of what the golden shows: untouched backdrop far away, darker beside a, nothing
    // around the pop-up.
    EXPECT_EQ(Rgb(tile.Row(120)[120]), 0xC8C8C8u);
    EXPECT_LT(tile.Row(30)[81] & 0xFF, 0xC8u);
    EXPECT_EQ(Rgb(tile.Row(110)[41]), 0xC8C8C8u);
    delete a;
    delete b;
    delete popup;
}
