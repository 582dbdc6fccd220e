// The window drawing operations on the headless host: pixel rules of shapes, lines, text,
// panels, clipping and scrolling, and the drawing brackets.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/events/OSIThread.h"
#include "platform/host/draw/HostFont.h"
#include "platform/types/OSIColor.h"
#include "tests/platform/support/InterfaceFixture.h"

namespace {

// Draws shapes, text, panels and images into a 120 by 100 window on the headless host and compares
// the resulting screen pixels with exact expectations. SetUp makes a fresh window for each test,
// Draw wraps the drawing calls in a BeginDraw/EndDraw pair, and At and Changed then read the
// result back from the screen. Because Changed knows a drawn pixel only by its differing from this
// fill, a test that counts pixels has to paint in other colours. Screen pixels read as 0x00RRGGBB,
// while GetForeColor returns 0x00BBGGRR.
constexpr uint32_t kBack = 0x00406080; // RecordingWindow's default fill

OSIRect R(int l, int t, int r, int b) {
    OSIRect x;
    x.Set(l, t, r, b);
    return x;
}

OSIColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
    OSIColor c;
    c.Set(r, g, b);
    return c;
}

class WindowDrawTest : public InterfaceTest {
protected:
    // The base set-up has to come first, since MakeWindow and Drain work on what it prepares.
    // After Drain the content must already show kBack, or Changed would report pixels that no test
    // drew.
    void SetUp() override {
        InterfaceTest::SetUp();
        w = MakeWindow(100, 100, 120, 100, 3, kBack); // no frame: content at (100, 100)
        Drain();
    }

    // Pixels of the content, as the screen shows them.
    uint32_t At(int h, int v) { return ScreenAt(100 + h, 100 + v); }
    // The loop bounds repeat the content size given in SetUp, so both must change together. Pixels
    // outside the content are not looked at.
    std::set<std::pair<int, int>> Changed() {
        std::set<std::pair<int, int>> out;
        for (int v = 0; v < 100; ++v)
            for (int h = 0; h < 120; ++h)
                if (At(h, v) != kBack) out.insert({h, v});
        return out;
    }
    // Runs the drawing inside a bracket.
    template <typename F> void Draw(F f) {
        w->BeginDraw();
        f();
        w->EndDraw();
    }

    RecordingWindow* w = nullptr;
};

// Right and bottom edges are exclusive: R(0, 0, 10, 10) covers columns and rows 0 to 9, which
// makes 100 pixels with (9, 9) as the last.
TEST_F(WindowDrawTest, PaintRectFillsExactlyItsPixels) {
    Draw([&] {
        w->SetForeColor(Rgb(255, 0, 0));
        w->PaintRect(R(0, 0, 10, 10));
    });
    const auto changed = Changed();
    EXPECT_EQ(changed.size(), 100u);
    EXPECT_TRUE(changed.count({0, 0}) && changed.count({9, 9}));
    EXPECT_EQ(At(5, 5), 0x00FF0000u);
}

TEST_F(WindowDrawTest, FrameRectDrawsTheInnerBorderOnly) {
    Draw([&] {
        w->SetForeColor(Rgb(0, 0, 255));
        w->FrameRect(R(0, 0, 10, 10));
    });
    const auto changed = Changed();
    // The border is one pixel thick and lies inside the rectangle: 10 * 10 less the untouched 8 *
    // 8 middle leaves 36.
    EXPECT_EQ(changed.size(), 36u);
    EXPECT_FALSE(changed.count({5, 5}));
    EXPECT_TRUE(changed.count({9, 0}) && changed.count({0, 9}));
    EXPECT_FALSE(changed.count({10, 0}));
}

TEST_F(WindowDrawTest, InvertOvalTwiceRestoresEveryPixel) {
    Draw([&] {
        w->SetForeColor(Rgb(10, 200, 30));
        w->PaintRect(R(0, 0, 60, 40)); // something other than one flat colour
        w->InvertOval(R(5, 3, 50, 37));
    });
    // 0x0AC81E is the painted colour (10, 200, 30). This check near the oval's middle proves that
    // the first inversion did something; without it, an InvertOval that draws nothing would pass
    // the restore loop below.
    EXPECT_NE(At(27, 20), 0x000AC81Eu);
    Draw([&] { w->InvertOval(R(5, 3, 50, 37)); });
    for (int v = 0; v < 40; ++v)
        for (int h = 0; h < 60; ++h)
            ASSERT_EQ(At(h, v), 0x000AC81Eu) << h << "," << v;
    EXPECT_EQ(At(70, 50), kBack);
}

TEST_F(WindowDrawTest, DrawLineIncludesBothEnds) {
    // The expected count is the longer of the two distances plus one, as both ends are drawn. From
    // (30, 30) to (20, 40) both distances are 10, giving 11 pixels, and a line from a point to
    // itself gives 1.
    struct Case {
        int h0, v0, h1, v1;
        size_t pixels;
    } cases[] = {{5, 5, 5, 5, 1}, {0, 0, 10, 0, 11}, {3, 20, 3, 30, 11}, {30, 30, 20, 40, 11}};
    for (const Case& c : cases) {
        // Covers the whole content in grey so that the previous case's white line is gone before
        // white pixels are counted.
        Draw([&] {
            w->SetForeColor(Rgb(64, 64, 64));
            w->PaintRect(R(0, 0, 120, 100));
        });
        Draw([&] {
            w->SetForeColor(Rgb(255, 255, 255));
            w->DrawLine(int16_t(c.h0), int16_t(c.v0), int16_t(c.h1), int16_t(c.v1));
        });
        int n = 0;
        for (int v = 0; v < 100; ++v)
            for (int h = 0; h < 120; ++h)
                n += At(h, v) == 0x00FFFFFFu;
        EXPECT_EQ(size_t(n), c.pixels) << c.h0 << "," << c.v0 << " " << c.h1 << "," << c.v1;
        EXPECT_EQ(At(c.h0, c.v0), 0x00FFFFFFu);
        EXPECT_EQ(At(c.h1, c.v1), 0x00FFFFFFu);
    }
}

TEST_F(WindowDrawTest, InvertCircleInvertsTheOutlineInsideItsSquare) {
    // Centre 50 and radius 10 give a square from 40 up to but not including 60, so it is 20 pixels
    // wide and its true middle falls between pixels 49 and 50. That is why the leftmost point may
    // be found on either row.
    Draw([&] { w->InvertCircle(50, 50, 10); });
    const auto changed = Changed();
    ASSERT_FALSE(changed.empty());
    for (auto [h, v] : changed) {
        EXPECT_TRUE(h >= 40 && h < 60 && v >= 40 && v < 60) << h << "," << v;
    }
    EXPECT_FALSE(changed.count({50, 50})); // the middle stays
    EXPECT_TRUE(changed.count({40, 49}) || changed.count({40, 50}));
}

TEST_F(WindowDrawTest, ForeColourFromFloatsTruncatesAndClamps) {
    // 1.5 is clamped to 255 and -0.2 to 0. 0.999 * 255 is 254.7, which truncates to 254 where
    // rounding would give 255.
    w->SetForeColorFloat(1.5f, -0.2f, 0.999f);
    EXPECT_EQ(w->GetForeColor(), 0x00FE00FFu); // r 255, g 0, b 254 as 0x00BBGGRR
    w->SetForeColor(Rgb(1, 2, 3));
    EXPECT_EQ(w->GetForeColor(), 0x00030201u);
}

// The same calls that draw inside a bracket must leave the screen alone here, because the window
// holds no DC until BeginDraw.
TEST_F(WindowDrawTest, NothingIsDrawnOutsideABracket) {
    w->SetForeColor(Rgb(255, 0, 0));
    w->PaintRect(R(0, 0, 50, 50));
    w->DrawLine(0, 0, 40, 40);
    w->InvertOval(R(0, 0, 50, 50));
    w->DrawString(2, 2, "Text", 0);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(WindowDrawTest, BoldTextIsDrawnTwiceOnePixelApartAndMeasuresOneMore) {
    const OSIString text("Move");
    const HostFont* small = OSIGetUIFont(0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(w->StringWidth(text, 0),
              small->TextWidth(reinterpret_cast<const uint8_t*>(text.Chars()), 4));
    // Style bit 2 is bold, whose second copy sits one pixel to the right and so widens the whole
    // string by one, not each letter.
    EXPECT_EQ(w->StringWidth(text, 2), w->StringWidth(text, 0) + 1);
    EXPECT_GT(w->StringWidth(text, 1), w->StringWidth(text, 0)); // the large font

    // Clears to black first, so every non-zero pixel is ink of this call and nothing remains from
    // the style drawn before. Only the top left 80 by 40 pixels are searched.
    auto textPixels = [&](int style) {
        Draw([&] {
            w->SetForeColor(Rgb(0, 0, 0));
            w->PaintRect(R(0, 0, 120, 100));
            w->SetForeColor(Rgb(255, 255, 255));
            w->DrawString(10, 10, text, style);
        });
        std::set<std::pair<int, int>> lit;
        for (int v = 0; v < 40; ++v)
            for (int h = 0; h < 80; ++h)
                if (At(h, v) != 0) lit.insert({h, v});
        return lit;
    };
    const auto plain = textPixels(0), bold = textPixels(2);
    ASSERT_FALSE(plain.empty());
    // Bold covers the plain pixels and the same pixels one to the right.
    for (auto [h, v] : plain) {
        EXPECT_TRUE(bold.count({h, v}) && bold.count({h + 1, v})) << h << "," << v;
    }
    // The text cell starts one row above v: no ink above row 9, the small font's 13 rows.
    for (auto [h, v] : bold)
        EXPECT_TRUE(v >= 9 && v < 9 + 13) << v;
}

TEST_F(WindowDrawTest, ClipRectLimitsDrawingUntilRemoved) {
    Draw([&] {
        OSIRect clip = R(10, 10, 20, 20);
        w->ClipRect(&clip);
        w->SetForeColor(Rgb(255, 0, 0));
        w->PaintRect(R(0, 0, 120, 100));
    });
    EXPECT_EQ(Changed().size(), 100u);
    // These 25 pixels lie outside the clip set in the earlier bracket. The count stays at 100
    // because closing a bracket does not reset the clip; passing nullptr to ClipRect does, and
    // then the count reaches 125.
    Draw([&] { w->PaintRect(R(30, 30, 35, 35)); }); // the clip stays in the window's DC
    EXPECT_EQ(Changed().size(), 100u);
    Draw([&] {
        w->ClipRect(nullptr);
        w->PaintRect(R(30, 30, 35, 35));
    });
    EXPECT_EQ(Changed().size(), 125u);
}

TEST_F(WindowDrawTest, ScrollRectMovesPixelsAndInvalidatesWhatItUncovers) {
    Draw([&] {
        w->SetForeColor(Rgb(255, 0, 0));
        w->PaintRect(R(0, 0, 10, 10));
    });
    // A scroll by nothing uncovers nothing, so it must not leave an update rectangle that would
    // cause a needless repaint.
    Draw([&] { w->ScrollRect(R(0, 0, 120, 100), 0, 0); });
    HostRect update;
    EXPECT_FALSE(HostGetUpdateRect(w->GetHandle(), &update));
    // Moving right by 5 takes the red pixel at (9, 5) to (14, 5). The strip uncovered at the left,
    // columns 0 to 4 over the full height, becomes the update rectangle.
    Draw([&] { w->ScrollRect(R(0, 0, 120, 100), 5, 0); });
    EXPECT_EQ(At(14, 5), 0x00FF0000u);
    ASSERT_TRUE(HostGetUpdateRect(w->GetHandle(), &update));
    EXPECT_EQ(update, (HostRect{0, 0, 5, 100}));
}

TEST_F(WindowDrawTest, PanelCopiesTheCornerAndFillsGreySixty) {
    Draw([&] {
        w->SetForeColor(Rgb(255, 0, 0));
        w->PaintRect(R(0, 0, 120, 100));
        w->DrawPanel(R(0, 0, 20, 100), false);
    });
    // The panel's corner starts at row 164 of the controls bitmap, so panel row 3 is compared with
    // bitmap row 167. The mask drops the top byte, which screen pixels do not carry.
    const uint32_t* corner = controls_->Row(164);
    EXPECT_EQ(At(0, 0), corner[0] & 0xFFFFFF); // the bitmap's corner, 1:1
    EXPECT_EQ(At(5, 3), controls_->Row(167)[5] & 0xFFFFFF);
    EXPECT_EQ(At(10, 50), 0x003C3C3Cu); // grey 60 below the 32-high corner
    EXPECT_EQ(At(19, 99), 0x003C3C3Cu);
    EXPECT_EQ(At(20, 10), 0x00FF0000u); // nothing to its right
    // DrawPanel leaves its own last colour as the fore colour, so a caller must set the colour
    // again before drawing on. With the bevel, that last colour is the dark edge's.
    EXPECT_EQ(w->GetForeColor(), 0x003C3C3Cu);

    Draw([&] { w->DrawPanel(R(30, 0, 90, 50), true); });
    EXPECT_EQ(At(30, 0), 0x00787878u); // light bevel top and left
    EXPECT_EQ(At(88, 0), 0x00787878u);
    EXPECT_EQ(At(89, 49), 0x00141414u); // dark bevel bottom and right
    EXPECT_EQ(At(60, 30), 0x003C3C3Cu);
    EXPECT_EQ(w->GetForeColor(), 0x00141414u);
}

TEST_F(WindowDrawTest, ImageCopiesStretch) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(2, 2));
    const uint32_t px[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    for (int i = 0; i < 4; ++i)
        image->Row(i / 2)[i % 2] = px[i];
    // Stretching 2 by 2 pixels to 8 by 8 turns each source pixel into a 4 by 4 block: columns 10
    // to 13 come from source column 0 and 14 to 17 from column 1. So (13, 17) shows px[2], the
    // lower left one.
    Draw([&] { w->DrawImage(image.get(), R(0, 0, 2, 2), R(10, 10, 18, 18)); });
    EXPECT_EQ(At(10, 10), 0x00102030u);
    EXPECT_EQ(At(17, 10), 0x00405060u);
    EXPECT_EQ(At(13, 17), 0x00708090u);
    EXPECT_EQ(At(17, 17), 0x00A0B0C0u);
    EXPECT_EQ(Changed().size(), 64u);
    // A null image is accepted and draws nothing, so the count stays at 64.
    Draw([&] { w->DrawImage(nullptr, R(0, 0, 2, 2), R(30, 30, 40, 40)); });
    EXPECT_EQ(Changed().size(), 64u);
}

// Only the outermost EndDraw gives up the DC. BeginPaint inside an open bracket narrows the draw
// bounds to the invalid part, and EndPaint widens them to the whole content again while the outer
// bracket keeps its DC.
TEST_F(WindowDrawTest, BracketsNestAndPaintReturnsTheWholeContent) {
    w->BeginDraw();
    w->BeginDraw();
    w->EndDraw();
    EXPECT_NE(w->GetDC(), nullptr);
    w->EndDraw();
    EXPECT_EQ(w->GetDC(), nullptr);

    OSIRect part = R(0, 0, 10, 10);
    w->InvalRect(&part);
    w->BeginDraw();
    w->BeginPaint();
    EXPECT_EQ(w->GetDrawBounds(), part);
    w->EndPaint();
    EXPECT_NE(w->GetDC(), nullptr);
    EXPECT_EQ(w->GetDrawBounds(), R(0, 0, 120, 100));
    w->EndDraw();
    EXPECT_EQ(w->GetDrawNesting(), 0);
}

// A worker drawing under the global mutex (a render's bands) and the interface thread opening
// brackets of the same window without it: neither closes the DC the other draws with, and no
// bracket is left open.
TEST_F(WindowDrawTest, AWorkerAndTheInterfaceThreadBracketOneWindowAtOnce) {
    constexpr int kRounds = 20000;
    // Set before the worker starts and changed by neither loop, so both threads paint red.
    w->SetForeColor(Rgb(255, 0, 0));
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            OSIGlobalLock lock;
            w->BeginDraw();
            w->PaintRect(R(0, 0, 10, 10));
            w->EndDraw();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        w->BeginDraw();
        w->PaintRect(R(20, 20, 30, 30));
        w->EndDraw();
    }
    // The nesting and the DC can be checked only once the worker has finished its last bracket.
    // The two squares do not overlap, so both together make 200 pixels.
    worker.join();
    EXPECT_EQ(w->GetDrawNesting(), 0);
    EXPECT_EQ(w->GetDC(), nullptr);
    EXPECT_EQ(At(5, 5), 0xFF0000u);
    EXPECT_EQ(At(25, 25), 0xFF0000u);
    EXPECT_EQ(Changed().size(), 200u);
}

TEST_F(WindowDrawTest, DrawNowDrawsAtOnce) {
    // No Drain stands between the two readings, so the extra draw must have happened inside
    // DrawNow itself.
    const int draws = w->draws;
    w->DrawNow();
    EXPECT_EQ(w->draws, draws + 1);
    EXPECT_EQ(w->GetDrawNesting(), 0);
}

TEST_F(WindowDrawTest, FontHeightsFollowTheCodePage) {
    // In Windows font heights a positive number is the cell height and a negative one the
    // character height without internal leading, so the signs matter here. 1251 shares the row of
    // 1252, charset included.
    struct Case {
        int codePage, small, large, charset;
    } cases[] = {{1252, 13, 15, 0},    {932, -12, -14, 128}, {874, -12, -14, 222},
                 {950, -12, -14, 136}, {949, -12, -14, 129}, {1251, 13, 15, 0}};
    for (const Case& c : cases) {
        const OSIUIFontMetrics m = OSIUIFontMetricsFor(c.codePage);
        EXPECT_EQ(m.smallHeight, c.small) << c.codePage;
        EXPECT_EQ(m.largeHeight, c.large) << c.codePage;
        EXPECT_EQ(m.charset, c.charset) << c.codePage;
    }
    // Style 3 joins the large bit 1 and the bold bit 2; bold does not change the height, so this
    // is the large font's 15.
    EXPECT_EQ(OSIGetUIFont(0)->CellHeight(), 13);
    EXPECT_EQ(OSIGetUIFont(3)->CellHeight(), 15);
}

} // namespace
