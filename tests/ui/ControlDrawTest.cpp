// The shared bevels, pixel by pixel, drawn into a window's back buffer.
#include <gtest/gtest.h>

#include "platform/types/OSIColor.h"
#include "tests/platform/support/DeskFixture.h"
#include "tests/ui/support/ControlFixture.h"

namespace {

// Each test draws one bevel through a ProbeControl into its window's device context, then reads
// single pixels back and compares them with literal colours. The fixture paints the client area in
// one marker colour first, so a pixel still holding it was left alone by the drawing call. Some
// tests also check the fore colour the call leaves on the window.
constexpr uint32_t kUntouched = 0x123456;

class ControlDrawTest : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        w_ = MakeWindow(100, 100, 220, 120, 3, kUntouched);
        control_ = std::make_unique<ProbeControl>(w_, OSIRect(), OSIString(), 0, 0, 0, 0);
        // Drawing stays open from here to TearDown, so the fill, the bevel and the reads all use
        // the same context.
        w_->BeginDraw();
        HostFillRect(w_->GetDC(), HostGetClientRect(w_->GetHandle()), kUntouched);
    }
    void TearDown() override {
        w_->EndDraw();
        // The control was built on the window, so it goes before the window does.
        control_.reset();
        delete w_;
        DeskTest::TearDown();
    }
    uint32_t At(int h, int v) const {
        const HostDC* dc = w_->GetDC();
        // Window coordinates are shifted by the context's origin; the mask drops the top byte so
        // only the colour is compared.
        return dc->pixels->At(dc->originX + h, dc->originY + v) & 0xFFFFFF;
    }
    static OSIRect R(int l, int t, int r, int b) {
        OSIRect x;
        x.Set(l, t, r, b);
        return x;
    }

    RecordingWindow* w_ = nullptr;
    std::unique_ptr<ProbeControl> control_;
};

// The greys have three equal bytes, so they read the same in pixel order and in the fore colour's
// reversed order.
constexpr uint32_t kBlack = 0, kDark = 0x646464, kLight = 0xDCDCDC, kWhite = 0xFFFFFF,
                   kFace = 0xA0A0A0, kThumb = 0xC8C8C8;

TEST_F(ControlDrawTest, EtchedFrameLeavesTheGapForTheCaption) {
    control_->DrawEtchedFrame(R(0, 0, 200, 100), 30);
    for (int h = 0; h < 200; ++h) {
        // Columns 7 to 35 stay free for a caption width of 30. The dark line ends at 198 because
        // the light copy, one pixel right and down, takes 199.
        const uint32_t row0 = (h <= 6 || (h >= 36 && h <= 198)) ? kDark : kUntouched;
        EXPECT_EQ(At(h, 0), row0) << h;
        uint32_t row1 = kUntouched;
        if (h == 0)
            row1 = kDark;
        else if ((h >= 1 && h <= 6) || (h >= 36 && h <= 197) || h == 199)
            row1 = kLight;
        EXPECT_EQ(At(h, 1), row1) << h;
    }
    EXPECT_EQ(w_->GetForeColor(), 0x646464u);
}

TEST_F(ControlDrawTest, CheckBoxFrame) {
    // Width 0 closes the gap: dark edges run from 10 to 19, light ones from 11 to 20.
    control_->DrawEtchedFrame(R(10, 10, 21, 21), 0);
    struct {
        int h, v;
        uint32_t c;
    } px[] = {{11, 11, kLight},     {11, 18, kLight},     {20, 20, kLight},    {18, 11, kLight},
              {10, 10, kDark},      {10, 19, kDark},      {19, 19, kDark},     {19, 10, kDark},
              {10, 20, kUntouched}, {15, 15, kUntouched}, {20, 10, kUntouched}};
    for (const auto& p : px)
        EXPECT_EQ(At(p.h, p.v), p.c) << p.h << "," << p.v;
}

TEST_F(ControlDrawTest, FieldFrame) {
    control_->DrawFieldFrame(R(0, 0, 10, 10));
    EXPECT_EQ(At(0, 9), kUntouched);
    EXPECT_EQ(At(9, 0), kDark);
    EXPECT_EQ(At(9, 9), kLight);
    EXPECT_EQ(At(0, 0), kDark);
    EXPECT_EQ(At(5, 5), kUntouched);
}

TEST_F(ControlDrawTest, ButtonFace) {
    // The corner pixels stay untouched, which rounds the black outline.
    control_->DrawButtonFrame(R(0, 0, 40, 20));
    struct {
        int h, v;
        uint32_t c;
    } px[] = {{0, 0, kUntouched}, {2, 0, kBlack},  {1, 1, kBlack},       {1, 2, kWhite},
              {38, 17, kDark},    {20, 10, kFace}, {39, 19, kUntouched}, {0, 5, kBlack},
              {20, 19, kBlack},   {20, 1, kWhite}};
    for (const auto& p : px)
        EXPECT_EQ(At(p.h, p.v), p.c) << p.h << "," << p.v;
    EXPECT_EQ(w_->GetForeColor(), 0xA0A0A0u);
}

TEST_F(ControlDrawTest, RaisedBoxAndItsEmptyCase) {
    OSIColor red;
    red.Set(255, 0, 0);
    w_->SetForeColor(red);
    // Left equals right, so the box is empty and the red must survive.
    control_->DrawRaisedBox(R(5, 5, 5, 30));
    EXPECT_EQ(At(5, 5), kUntouched);
    EXPECT_EQ(w_->GetForeColor(), 0x0000FFu); // unchanged (0x00BBGGRR)
    control_->DrawRaisedBox(R(10, 10, 30, 20));
    EXPECT_EQ(At(29, 10), kWhite); // top-right ends white
    EXPECT_EQ(At(10, 19), kDark);  // bottom-left ends dark
    EXPECT_EQ(At(15, 15), kThumb);
    EXPECT_EQ(At(30, 15), kUntouched);
}

TEST_F(ControlDrawTest, RectanglesTurnedInsideOutPaintNothing) {
    // Red differs from the marker, so a rectangle painted after swapping its edges would show
    // inside the 60 by 60 scan.
    OSIColor red;
    red.Set(255, 0, 0);
    w_->SetForeColor(red);
    w_->PaintRect(R(50, 10, 40, 30)); // right left of left
    w_->PaintRect(R(10, 50, 30, 40)); // bottom above top
    for (int h = 0; h < 60; ++h)
        for (int v = 0; v < 60; ++v)
            ASSERT_EQ(At(h, v), kUntouched) << h << "," << v;
}

} // namespace
