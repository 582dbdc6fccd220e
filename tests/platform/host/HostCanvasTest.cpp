/*
 * Checks HostCanvas drawing and HostFont text by drawing into small pixel arrays in memory and
 * reading single pixels or colour counts back. Each test fills an array with one background
 * colour, wraps a HostCanvas around its surface and draws; whatever no longer equals the
 * background counts as drawn. The canvas writes through a pointer into that array, so the array
 * must outlive it and keep its size. Tests share no pixels, but within a test the drawing calls
 * build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/draw/HostCanvas.h"
#include "platform/host/draw/HostFont.h"

namespace {
constexpr uint32_t kBack = 0x102030;

// The surface points into this object's own vector, so a copy would still draw into the original's
// pixels.
struct Canvas {
    Canvas(int w, int h) : pixels(size_t(w) * size_t(h), kBack) {
        surface.pixels = pixels.data();
        surface.width = surface.stride = w;
        surface.height = h;
    }
    // Compares all 32 bits, so a stray value in the top byte makes a pixel miss its colour.
    int Count(uint32_t rgb) const {
        int n = 0;
        for (uint32_t p : pixels)
            n += p == rgb;
        return n;
    }
    int Changed() const { return int(pixels.size()) - Count(kBack); }
    // Makes no range check: an x past the width reads from the next row.
    uint32_t At(int x, int y) const { return pixels[size_t(y * surface.width + x)]; }
    std::vector<uint32_t> pixels;
    HostSurface surface;
};

OSIRect R(int l, int t, int r, int b) {
    OSIRect x;
    x.Set(l, t, r, b);
    return x;
}
} // namespace

TEST(HostDC, RectanglesExcludeRightAndBottom) {
    Canvas c(40, 40);
    HostCanvas dc(c.surface);
    dc.FillRect(R(0, 0, 10, 10), 0xFF0000);
    EXPECT_EQ(c.Count(0xFF0000), 100);
    EXPECT_EQ(c.At(9, 9), 0xFF0000u);
    EXPECT_EQ(c.At(10, 9), kBack);

    Canvas f(40, 40);
    HostCanvas fdc(f.surface);
    fdc.FrameRect(R(5, 5, 15, 15), 0x00FF00);
    // A 10x10 outline one pixel thick: 4 * 10 less the 4 shared corners is 36.
    EXPECT_EQ(f.Count(0x00FF00), 36);
    EXPECT_EQ(f.At(10, 10), kBack);
    EXPECT_EQ(f.At(14, 14), 0x00FF00u);

    // The first call inverts the green outline, the second the 8x8 ring of background just inside
    // it, 4 * 8 - 4 = 28 pixels. A corner inverted twice would return to its old colour and lower
    // the count.
    fdc.InvertFrameRect(R(5, 5, 15, 15));
    fdc.InvertFrameRect(R(6, 6, 14, 14));
    EXPECT_EQ(f.Count(~0x00FF00u & 0xFFFFFF), 36);
    EXPECT_EQ(f.Count(~kBack & 0xFFFFFF), 28);
}

TEST(HostDC, InversionUndoesItself) {
    Canvas c(100, 100);
    HostCanvas dc(c.surface);
    // A second colour under the shapes, so that undoing must restore what was there and not just
    // one fill value.
    dc.FillRect(R(20, 20, 70, 50), 0x123456);
    const std::vector<uint32_t> before = c.pixels;
    // Includes a single pixel, a one-pixel-wide column and a box that starts outside the surface.
    const OSIRect shapes[] = {R(10, 10, 60, 40), R(0, 0, 1, 1), R(30, 30, 31, 80),
                              R(-20, -5, 30, 90)};
    for (const OSIRect& r : shapes) {
        dc.InvertOval(r);
        EXPECT_NE(c.pixels, before);
        dc.InvertOval(r);
        EXPECT_EQ(c.pixels, before);
        dc.InvertOvalFrame(r);
        dc.InvertOvalFrame(r);
        EXPECT_EQ(c.pixels, before);
        dc.InvertRect(r);
        dc.InvertRect(r);
        EXPECT_EQ(c.pixels, before);
    }
}

TEST(HostDC, OvalsStayInTheirBoxAndAreSymmetric) {
    Canvas c(100, 100);
    HostCanvas dc(c.surface);
    dc.InvertOvalFrame(R(40, 40, 60, 60));
    int minX = 100, maxX = -1, minY = 100, maxY = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.At(x, y) != kBack) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                EXPECT_NE(c.At(99 - x, y), kBack); // mirror about the box centre (49.5)
                EXPECT_NE(c.At(x, 99 - y), kBack);
            }
    EXPECT_EQ(minX, 40);
    EXPECT_EQ(maxX, 59);
    EXPECT_EQ(minY, 40);
    EXPECT_EQ(maxY, 59);
    EXPECT_EQ(c.At(50, 50), kBack); // outline only

    Canvas f(100, 100);
    HostCanvas fdc(f.surface);
    fdc.FillOval(R(40, 40, 60, 60), 0xFFFFFF);
    fdc.FrameOval(R(40, 40, 60, 60), 0x000001);
    EXPECT_EQ(f.At(50, 50), 0xFFFFFFu);
    EXPECT_GT(f.Count(0x000001), 40);
    // No third colour may appear, so oval edges are not blended with the background.
    EXPECT_EQ(f.Changed(), f.Count(0xFFFFFF) + f.Count(0x000001));
}

TEST(HostDC, LinesExcludeTheirLastPixel) {
    // The expected count is the larger of the two distances: 9,3 to 1,1 spans 8 across and 2 down,
    // giving 8 pixels.
    struct Case {
        int x0, y0, x1, y1, pixels;
    } cases[] = {
        {0, 0, 10, 0, 10}, {5, 5, 5, 5, 0}, {0, 0, 0, 7, 7}, {0, 0, 5, 5, 5}, {9, 3, 1, 1, 8},
    };
    for (const auto& k : cases) {
        Canvas c(20, 20);
        HostCanvas dc(c.surface);
        dc.Line(k.x0, k.y0, k.x1, k.y1, 0xABCDEF);
        EXPECT_EQ(c.Count(0xABCDEF), k.pixels)
            << k.x0 << "," << k.y0 << "->" << k.x1 << "," << k.y1;
        // A line of no length draws nothing, so its start pixel stays background.
        if (k.pixels) {
            EXPECT_EQ(c.At(k.x0, k.y0), 0xABCDEFu);
            EXPECT_EQ(c.At(k.x1, k.y1), kBack);
        }
    }
}

TEST(HostDC, OriginBoundsAndClip) {
    Canvas c(50, 50);
    HostCanvas dc(c.surface, 10, 20, R(10, 20, 30, 40)); // a 20x20 content area at (10, 20)
    // Drawing coordinates are relative to the origin, while the bounds are in surface pixels: the
    // fill asks for far more than the area, yet only 20 * 20 = 400 pixels change.
    dc.FillRect(R(-5, -5, 100, 100), 0x0000FF);
    EXPECT_EQ(c.Count(0x0000FF), 400);
    EXPECT_EQ(c.At(10, 20), 0x0000FFu);
    EXPECT_EQ(c.At(9, 20), kBack);
    // The clip is relative to the origin too; taken as surface pixels it would miss the bounds and
    // nothing would be drawn.
    const OSIRect clip = R(0, 0, 5, 5);
    dc.SetClip(&clip);
    dc.FillRect(R(0, 0, 20, 20), 0xFF00FF);
    EXPECT_EQ(c.Count(0xFF00FF), 25);
    dc.SetClip(nullptr);
    dc.SetPixel(19, 19, 0x111111);
    EXPECT_EQ(c.At(29, 39), 0x111111u);
    // Lands on surface pixel 30,39, which exists in the 50x50 array, so only the bounds keep it
    // out.
    dc.SetPixel(20, 19, 0x111111); // outside the bounds
    EXPECT_EQ(c.Count(0x111111), 1);
}

TEST(HostDC, StretchBlitScalesByNearestPixel) {
    std::vector<uint32_t> src = {1, 2, 3, 4}; // 2x2
    HostSurface s{src.data(), 2, 2, 2};
    Canvas c(8, 8);
    HostCanvas dc(c.surface);
    // Each source pixel covers a 2x2 block, so 2,1 takes source pixel 1,0, which holds 2.
    dc.StretchBlit(R(0, 0, 4, 4), s, R(0, 0, 2, 2));
    EXPECT_EQ(c.At(0, 0), 1u);
    EXPECT_EQ(c.At(1, 1), 1u);
    EXPECT_EQ(c.At(2, 1), 2u);
    EXPECT_EQ(c.At(3, 3), 4u);
    EXPECT_EQ(c.At(4, 4), kBack);
    dc.StretchBlit(R(6, 6, 7, 7), s, R(1, 1, 2, 2));
    EXPECT_EQ(c.At(6, 6), 4u);
    dc.StretchBlit(R(0, 0, 8, 8), s, R(0, 0, 5, 5)); // source rectangle past the image
    EXPECT_EQ(c.At(7, 7), kBack);                    // reads nothing outside it
}

TEST(HostDC, ScrollMovesPixelsAndReportsTheUncoveredStrips) {
    Canvas c(10, 10);
    HostCanvas dc(c.surface);
    dc.SetPixel(2, 2, 0xAAAAAA);
    // The strips cover what the move leaves behind without overlapping: the full top row, then
    // three columns starting at row 1, 10 + 27 = 37 pixels.
    const auto strips = dc.Scroll(R(0, 0, 10, 10), 3, 1);
    EXPECT_EQ(c.At(5, 3), 0xAAAAAAu);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0], R(0, 0, 10, 1));
    EXPECT_EQ(strips[1], R(0, 1, 3, 10));
    EXPECT_TRUE(dc.Scroll(R(0, 0, 10, 10), 0, 0).empty());
}

TEST(HostFont, UiFontHasTheCellHeightAndDrawsText) {
    auto font = HostFont::Create("Arial", 13, 400);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->CellHeight(), 13);
    const uint8_t text[] = "Quelvaris";
    // The length is passed explicitly and leaves out the array's terminator.
    const int w = font->TextWidth(text, 9);
    EXPECT_GT(w, 30);
    EXPECT_LT(w, 80);
    auto large = HostFont::Create("Arial", 15, 400);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->CellHeight(), 15);
    EXPECT_GT(large->TextWidth(text, 9), w);

    // Seven rows taller than the cell, so text spilling below row 14 would show up.
    Canvas c(100, 20);
    HostCanvas dc(c.surface);
    dc.Text(2, 2, text, 9, *font, 0xFFFFFF);
    int minY = 99, maxY = -1, maxX = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.At(x, y) != kBack)
                minY = std::min(minY, y), maxY = std::max(maxY, y), maxX = std::max(maxX, x);
    EXPECT_GE(minY, 2);
    EXPECT_LT(maxY, 2 + 13);
    EXPECT_LE(maxX, 2 + w + 1);
    int solid = 0; // hinted stems give near-full coverage
    // Only the lowest byte is tested: the background's 0x30 never counts, and faint glyph edges
    // stay under the threshold.
    for (uint32_t p : c.pixels)
        solid += (p & 0xFF) > 0xE0;
    EXPECT_GT(solid, 20);

    const uint8_t euro[] = {0x80}; // Windows-1252 euro sign has a glyph
    EXPECT_GT(font->TextWidth(euro, 1), 0);
}
