// The time ruler on the headless screen: one tick a second at every zoom, the first ticks and
// the start marker at scroll 0, truncation toward zero, the current-time box, an end beyond the
// scale, the header text against the label width, and damaged zooms and times read from a
// document.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "tests/timeline/TimeLineTestSupport.h"

namespace {

using tltest::TimeLineTest;

constexpr int kTickRow = 12; // ticks fill rows 11 and 12

class TimeRulerTest : public TimeLineTest {
protected:
    void SetUp() override {
        TimeLineTest::SetUp();
        project->currentTime = -100000.0f; // the box and its line far off the scale
        project->timeLineScroll = 0;
    }
    // Black columns of the tick row inside the scale.
    std::set<int> BlackColumns(int row) {
        std::set<int> out;
        const OSIRect r = Item(TimeLinePalette::kRuler);
        for (int h = palette->labelWidth + 4; h < r.right; ++h)
            if (At(h, row) == 0) out.insert(h);
        return out;
    }
    // Where each whole second of the visible scale stands, worked in double precision.
    std::set<int> ExpectedTicks(double zoom) {
        std::set<int> out;
        const OSIRect r = Item(TimeLinePalette::kRuler);
        const int w = palette->labelWidth, scroll = project->timeLineScroll;
        for (long s = -10; s < 2000; ++s) {
            const long x = long(std::trunc(s * zoom)) + w + 6 + scroll;
            if (x >= w + 4 && x < r.right) out.insert(int(x));
        }
        return out;
    }
};

TEST_F(TimeRulerTest, OneTickEverySecondAtEveryZoom) {
    for (float zoom : {1.25f, 7.0f, 20.0f, 160.0f}) {
        project->timeLineZoom = zoom;
        project->startTime = -5000; // the whole scale in range: no marker over the ticks
        project->endTime = 5000;
        Redraw();
        const std::set<int> ticks = BlackColumns(kTickRow);
        EXPECT_EQ(ticks, ExpectedTicks(zoom)) << zoom;
        EXPECT_EQ(BlackColumns(kTickRow - 1), ticks) << zoom;
        EXPECT_TRUE(BlackColumns(kTickRow - 2).empty()) << zoom;
        // Spacing between the ticks of consecutive seconds.
        std::vector<int> x(ticks.begin(), ticks.end());
        for (size_t k = 1; k < x.size(); ++k) {
            if (zoom == 1.25f) {
                EXPECT_TRUE(x[k] - x[k - 1] == 1 || x[k] - x[k - 1] == 2) << x[k];
            } else if (zoom == 160.0f) {
                EXPECT_EQ(x[k] - x[k - 1], 160);
            }
        }
    }
}

TEST_F(TimeRulerTest, FirstTicksAndStartMarkerAtScrollZero) {
    project->timeLineZoom = 10;
    project->startTime = 0;
    project->endTime = 50;
    Redraw();
    const int w = palette->labelWidth;
    EXPECT_EQ(At(w + 6, kTickRow), 0u);  // 0 s
    EXPECT_EQ(At(w + 16, kTickRow), 0u); // 1 s
    EXPECT_NE(At(w - 4, kTickRow), 0u);  // -1 s, clipped
    EXPECT_EQ(At(w - 4, kTickRow), Grey(190));
    // The start marker spans w to w + 6: only its right two columns show, beside the divider.
    for (int y = 0; y < 13; ++y) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(At(w + c, y), Icon(120 + c, 14 + y)) << c << "," << y;
        if (y == kTickRow || y == kTickRow - 1) continue;
        for (int c = 4; c < 6; ++c)
            EXPECT_EQ(At(w + c, y), Icon(c, 28 + y)) << c << "," << y;
    }
}

TEST_F(TimeRulerTest, TimesTruncateTowardZero) {
    project->timeLineZoom = 1.25f;
    const int w = palette->labelWidth;
    for (float t : {-0.5f, 0.0f, 0.5f})
        EXPECT_EQ(palette->TimeToX(t), w + 6) << t;
    EXPECT_EQ(palette->TimeToX(-0.79f), w + 6);
    EXPECT_EQ(palette->TimeToX(-0.81f), w + 5);
    EXPECT_EQ(palette->TimeToX(1.6f), w + 8);
    project->currentTime = -0.5f; // the current-time line stands at the column of 0 s
    project->startTime = -100;
    Redraw();
    EXPECT_EQ(At(w + 6, 13), 0u);
    EXPECT_EQ(At(w + 5, 13), Grey(160));
}

TEST_F(TimeRulerTest, CurrentTimeBox) {
    project->timeLineZoom = 20;
    project->startTime = 0;
    project->endTime = 10;
    project->currentTime = 2.5f;
    Redraw();
    palette->BeginDraw();
    const int tw = palette->StringWidth(OSIString("2.50"), 0);
    const int shorter = palette->StringWidth(OSIString("2.5"), 0);
    palette->EndDraw();
    ASSERT_NE(tw, shorter);
    const int xc = palette->TimeToX(2.5f);
    const int left = (2 * xc - tw) / 2 - 2, right = left + tw + 4;
    for (int y = 1; y <= 11; ++y) {
        EXPECT_EQ(At(left, y), 0u) << y;
        EXPECT_EQ(At(right, y), 0u) << y;
        EXPECT_NE(At(left - 1, y), 0u) << y;
        EXPECT_NE(At(right + 1, y), 0u) << y;
    }
    for (int h = left; h <= right; ++h)
        EXPECT_EQ(At(h, 1), 0u) << h;
    EXPECT_EQ(At(left + 1, 3), Grey(255)); // inside, left of the text
    // The line under the box: rows 11 to 13 at xc.
    for (int y = 11; y <= 13; ++y)
        EXPECT_EQ(At(xc, y), 0u) << y;
}

TEST_F(TimeRulerTest, EndBeyondTheScale) {
    project->timeLineZoom = 20;
    project->startTime = 0;
    const OSIRect r = Item(TimeLinePalette::kRuler);
    for (float end : {40.0f, 1e6f}) {
        project->endTime = end;
        Redraw();
        const bool visible = palette->TimeToX(end) + 6 < r.right;
        int after = 0;
        for (int h = palette->TimeToX(0) + 1; h < r.right; ++h)
            after += At(h, 5) == Grey(130) ? 1 : 0;
        if (visible) {
            EXPECT_GT(after, 0);
            EXPECT_EQ(At(r.right - 1, 5), Grey(130));
        } else {
            EXPECT_EQ(after, 0);
            EXPECT_EQ(At(r.right - 1, 5), Grey(190));
        }
    }
}

TEST_F(TimeRulerTest, HeaderTextAgainstTheLabelWidth) {
    struct Case {
        int width;
        bool text;
    };
    for (const Case c : {Case{140, true}, Case{80, true}, Case{66, false}, Case{40, false}}) {
        palette->labelWidth = c.width;
        Redraw();
        int black = 0;
        for (int h = 48; h < c.width; ++h)
            for (int y = 0; y < 13; ++y)
                black += (At(h, y) & 0xFF) < 0x60 ? 1 : 0; // the text's dark pixels
        EXPECT_EQ(black > 0, c.text) << c.width;
    }
    palette->labelWidth = 20; // only the header icon remains, above the bottom line
    Redraw();
    for (int y = 0; y < 13; ++y)
        for (int h = 0; h < 20; ++h)
            EXPECT_EQ(At(h, y), Icon(h, y)) << h << "," << y;
}

// Zooms and times a damaged document may hold: read, then used.
TEST_F(TimeRulerTest, DamagedZoomsAndTimesFromADocument) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float zoom, start, end, now;
        float wantZoom, wantStart, wantEnd, wantNow;
    };
    for (const Case c :
         {Case{0, 0, 10, 0, 1.25f, 0, 10, 0}, Case{1e-30f, 0, 10, 0, 1.25f, 0, 10, 0},
          Case{nan, 0, 10, 0, 1.25f, 0, 10, 0}, Case{-3, 0, 10, 0, 1.25f, 0, 10, 0},
          Case{1e9f, 0, 10, 0, 160, 0, 10, 0}, Case{inf, 1, 5, 2, 160, 1, 5, 2},
          Case{40, nan, inf, -inf, 40, 0, 10, 0}, Case{40, 3, nan, nan, 40, 3, 10, 0}}) {
        project->timeLineZoom = c.zoom;
        project->startTime = c.start;
        project->endTime = c.end;
        project->currentTime = c.now;
        const std::vector<uint8_t> bytes = Settings();
        project->timeLineZoom = 20;
        dir.Write("damaged", bytes);
        OSIFile f;
        ASSERT_EQ(f.SetPath(dir.File("damaged")), 0);
        ASSERT_EQ(f.Open(0), 0);
        ASSERT_EQ(f.Seek(0, 8), 0); // past the chunk's header: the reader takes the payload
        ASSERT_EQ(project->ReadSettingsChunk(&f, int32_t(bytes.size()) - 8), 0);
        (void)f.Close();
        EXPECT_EQ(project->timeLineZoom, c.wantZoom) << c.zoom;
        EXPECT_EQ(project->startTime, c.wantStart) << c.start;
        EXPECT_EQ(project->endTime, c.wantEnd) << c.end;
        EXPECT_EQ(project->currentTime, c.wantNow) << c.now;
        Redraw(); // draws and returns
    }
}

// The palette keeps the zoom in range where it uses it too, whatever the field holds.
TEST_F(TimeRulerTest, ZoomOutOfRangeAtUse) {
    for (float zoom : {0.0f, 1e-30f, std::numeric_limits<float>::quiet_NaN(), -1.0f}) {
        project->timeLineZoom = zoom;
        EXPECT_EQ(TimeLinePalette::Zoom(), 1.25f) << zoom;
        EXPECT_TRUE(std::isfinite(palette->XToTime(500))) << zoom;
        Redraw();
    }
    project->timeLineZoom = 1e30f;
    EXPECT_EQ(TimeLinePalette::Zoom(), 160.0f);
    // A far scroll: t + 1 = t there, and the ticks still end at the right edge.
    project->timeLineZoom = 1.25f;
    project->timeLineScroll = -2000000000;
    Redraw();
    project->timeLineScroll = 2000000000;
    Redraw();
}

} // namespace
