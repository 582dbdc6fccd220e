// The movie window's SWF player on movies the writer makes: two frames of known shapes played on
// the fake clock give, frame by frame, the pixels of this test's own drawing of those shapes
// (background, solid and radial fills, outlines over them); a shape placed on a taken depth
// without the move flag is not shown; damaged files open no movie or end it before the damage.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "io/swf/SWFWriter.h"
#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieClock.h"
#include "platform/movie/OSIMovieOpen.h"
#include "platform/movie/OSIMoviePlayer.h"
#include "platform/movie/OSIMovieSwf.h"
#include "tests/io/swf/SwfTestSupport.h"

namespace {

constexpr int kW = 100, kH = 80;

class HandClock final : public OSIMovieClock {
public:
    double Now() override { return now; }
    double now = 0;
};

struct Rgb {
    int r, g, b;
    uint32_t Packed() const { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
};

// Pixel rectangles, pixel circles and strokes in pixel units: what each frame shows.
struct Rect {
    int x0, y0, x1, y1;
};
struct Radial {
    Rect square;
    double cx, cy, radius;
    Rgb inner, outer;
};
struct Stroke {
    double x0, y0, x1, y1, width;
    Rgb colour;
};
struct FrameShapes {
    Rgb background;
    Rect rect;
    Rgb rectColour;
    Radial radial;
    Stroke stroke;
};

const FrameShapes kFrames[2] = {
    {{0, 0, 128},
     {20, 10, 60, 50},
     {255, 0, 0},
     {{60, 45, 90, 75}, 75, 60, 15, {255, 255, 255}, {0, 160, 0}},
     {10, 30, 90, 30, 2, {255, 255, 0}}},
    {{0, 64, 0},
     {40, 20, 80, 60},
     {0, 0, 255},
     {{5, 5, 35, 35}, 20, 20, 12, {250, 200, 0}, {20, 0, 90}},
     {50.5, 5.25, 50.5, 74.75, 3, {255, 255, 255}}},
};

int T(double px) {
    return int(std::lround(px * 20));
}

// A closed square path in twips with the given fill on its inside.
void SquarePath(SWFWriter& w, const Rect& r, int fill) {
    ASSERT_EQ(w.ChangeFills(fill, 0, T(r.x0), T(r.y0)), 0);
    ASSERT_EQ(w.LineTo(T(r.x1), T(r.y0)), 0);
    ASSERT_EQ(w.LineTo(T(r.x1), T(r.y1)), 0);
    ASSERT_EQ(w.LineTo(T(r.x0), T(r.y1)), 0);
    ASSERT_EQ(w.LineTo(T(r.x0), T(r.y0)), 0);
}

void WriteFrame(SWFWriter& w, const FrameShapes& f, uint16_t fillDepth, uint16_t outlineDepth) {
    ASSERT_EQ(w.SetBackgroundColor(f.background.r, f.background.g, f.background.b), 0);
    // Outline first, as the frame writer does.
    ASSERT_EQ(w.BeginShape(), 0);
    ASSERT_EQ(w.PutShapeBounds(0, 0, T(kW), T(kH)), 0);
    ASSERT_EQ(w.PutFillStyleCount(0), 0);
    ASSERT_EQ(w.PutLineStyleCount(1), 0);
    const Stroke& s = f.stroke;
    ASSERT_EQ(w.PutLineStyle(T(s.width), s.colour.r, s.colour.g, s.colour.b), 0);
    ASSERT_EQ(w.PutStyleBits(), 0);
    ASSERT_EQ(w.SelectLineStyle(1), 0);
    ASSERT_EQ(w.MoveTo(T(s.x0), T(s.y0)), 0);
    ASSERT_EQ(w.LineTo(T(s.x1), T(s.y1)), 0);
    ASSERT_EQ(w.EndShape(outlineDepth), 0);

    ASSERT_EQ(w.BeginShape(), 0);
    ASSERT_EQ(w.PutShapeBounds(0, 0, T(kW), T(kH)), 0);
    ASSERT_EQ(w.PutFillStyleCount(2), 0);
    ASSERT_EQ(w.PutSolidFill(f.rectColour.r, f.rectColour.g, f.rectColour.b), 0);
    const Radial& g = f.radial;
    ASSERT_EQ(w.PutRadialFill(T(g.radius), T(g.cx), T(g.cy), g.inner.r, g.inner.g, g.inner.b,
                              g.outer.r, g.outer.g, g.outer.b),
              0);
    ASSERT_EQ(w.PutLineStyleCount(0), 0);
    ASSERT_EQ(w.PutStyleBits(), 0);
    SquarePath(w, f.rect, 1);
    SquarePath(w, g.square, 2);
    ASSERT_EQ(w.EndShape(fillDepth), 0);
    ASSERT_EQ(w.ShowFrame(), 0);
}

bool Inside(const Rect& r, double x, double y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

double SegmentDistance(const Stroke& s, double x, double y) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double t =
        std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// This test's own drawing of a frame: each pixel by its centre.
uint32_t Reference(const FrameShapes& f, int x, int y, bool withFills = true) {
    const double cx = x + 0.5, cy = y + 0.5;
    Rgb c = f.background;
    if (withFills && Inside(f.rect, cx, cy)) c = f.rectColour;
    if (withFills && Inside(f.radial.square, cx, cy)) {
        const Radial& g = f.radial;
        const double t = std::min(std::hypot(cx - g.cx, cy - g.cy) / g.radius, 1.0);
        const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        c = {mix(g.inner.r, g.outer.r), mix(g.inner.g, g.outer.g), mix(g.inner.b, g.outer.b)};
    }
    if (SegmentDistance(f.stroke, cx, cy) <= f.stroke.width / 2) c = f.stroke.colour;
    return c.Packed();
}

// Pixels further than `tolerance` in some channel from the reference.
int Mismatches(const OSIImage& image, const FrameShapes& f, int tolerance, bool withFills = true) {
    int bad = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            bad += ChannelDistance(image.Row(y)[x] & 0xFFFFFF, Reference(f, x, y, withFills)) >
                   tolerance;
    return bad;
}

std::vector<uint8_t> TwoFrameMovie(SwfFile& f, uint16_t fillDepth = kSWFFillDepth,
                                   uint16_t outlineDepth = kSWFOutlineDepth) {
    SWFWriter& w = f.Writer();
    EXPECT_EQ(w.WriteHeader(&f.File(), kW, kH, 12), 0);
    for (const FrameShapes& frame : kFrames) {
        WriteFrame(w, frame, fillDepth, outlineDepth);
        EXPECT_EQ(w.RemoveFrameShapes(), 0);
    }
    // Two shapes on one depth: swfparser's check says so (status 2).
    const bool sound = fillDepth != outlineDepth;
    return f.Finish(sound, sound ? 0 : 2);
}

struct Tag {
    int code;
    size_t body, end;
};

// The tags after a header of `start` bytes.
std::vector<Tag> Tags(const std::vector<uint8_t>& b, size_t start = 21) {
    std::vector<Tag> tags;
    for (size_t at = start; at + 2 <= b.size();) {
        const int word = b[at] | b[at + 1] << 8;
        size_t length = size_t(word & 0x3F), body = at + 2;
        if (length == 0x3F) {
            length = size_t(b[at + 2] | b[at + 3] << 8 | b[at + 4] << 16 | b[at + 5] << 24);
            body = at + 6;
        }
        tags.push_back({word >> 6, body, body + length});
        at = body + length;
    }
    return tags;
}

class SWFPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { OSISetMovieClock(&clock_); }
    void TearDown() override { OSISetMovieClock(nullptr); }
    HandClock clock_;
};

TEST_F(SWFPlayerTest, FramesOnTheClockMatchTheReferenceDrawing) {
    SwfFile f;
    TwoFrameMovie(f);
    std::unique_ptr<OSIMovieSource> source;
    ASSERT_EQ(OSIOpenMovie(f.Path(), &source), 0);
    EXPECT_EQ(source->GetFrameSize().h, kW);
    EXPECT_EQ(source->GetFrameSize().v, kH);
    EXPECT_EQ(source->FrameCount(), 2);
    EXPECT_EQ(source->Duration() * 12, source->TimeScale() * 2); // 2 frames at 12 a second
    OSIMoviePlayer player(std::move(source), OSIGetMovieClock());
    EXPECT_EQ(player.CurrentFrame(), 0);
    EXPECT_EQ(Mismatches(player.Picture(), kFrames[0], 2), 0);
    player.SetLooping(true);
    player.Start();
    for (int step = 1; step <= 4; ++step) {
        clock_.now = step / 12.0 + 0.001;
        EXPECT_TRUE(player.Task());
        const int frame = step % 2;
        ASSERT_EQ(player.CurrentFrame(), frame);
        EXPECT_EQ(Mismatches(player.Picture(), kFrames[frame], 2), 0) << "step " << step;
    }
    // Half a frame later nothing changes.
    clock_.now += 0.5 / 12;
    EXPECT_FALSE(player.Task());
}

TEST_F(SWFPlayerTest, AShapePlacedOnATakenDepthWithoutMoveIsNotShown) {
    SwfFile f;
    TwoFrameMovie(f, 1, 1); // the fills land on the outline's depth
    EXPECT_NE(f.Joined().find("error depth 1 taken"), std::string::npos);
    OSIMovieSwf swf;
    ASSERT_EQ(swf.Load(f.Path()), 0);
    std::unique_ptr<OSIImage> image(OSIImage::Create(kW, kH));
    ASSERT_EQ(swf.DecodeFrame(0, *image), 0);
    EXPECT_EQ(Mismatches(*image, kFrames[0], 0, false), 0);
    EXPECT_GT(Mismatches(*image, kFrames[0], 2, true), 100);
}

TEST_F(SWFPlayerTest, CutFilesOpenNothingOrFewerFramesAndNeverMore) {
    SwfFile f;
    const std::vector<uint8_t> whole = TwoFrameMovie(f);
    size_t firstFrameEnd = 0; // bytes up to the end of the first ShowFrame tag
    for (const Tag& t : Tags(whole))
        if (t.code == 1 && !firstFrameEnd) firstFrameEnd = t.end;
    ASSERT_GT(firstFrameEnd, 0u);
    int opened = 0;
    for (size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        f.Dir().Write("cut.swf", cut);
        std::unique_ptr<OSIMovieSource> source;
        const OSIErr err = OSIOpenMovie(f.Dir().File("cut.swf"), &source);
        if (n < firstFrameEnd) {
            EXPECT_EQ(err, kOSIErrOpen) << n;
        }
        if (err) {
            EXPECT_EQ(err, kOSIErrOpen) << n;
            continue;
        }
        ++opened;
        ASSERT_LE(source->FrameCount(), 2);
        OSIMoviePlayer player(std::move(source), OSIGetMovieClock());
        EXPECT_EQ(Mismatches(player.Picture(), kFrames[0], 2), 0) << n;
        player.SetLooping(true);
        player.Start();
        for (int step = 1; step <= 3; ++step) {
            clock_.now += 1 / 12.0;
            player.Task();
            EXPECT_EQ(player.LastError(), 0);
        }
    }
    EXPECT_GT(opened, 0);
}

// A frame whose fills would cover the frame more often than the drawing budget allows (a file
// of a few kilobytes could otherwise ask for billions of pixel writes) stops playback on the
// last good frame; one just within it draws.
TEST_F(SWFPlayerTest, AFrameOfTooMuchDrawingStopsPlaybackOnTheLastGoodFrame) {
    constexpr int kSide = 256, kTw = kSide * 20;
    SwfFile f;
    SWFWriter& w = f.Writer();
    ASSERT_EQ(w.WriteHeader(&f.File(), kSide, kSide, 12), 0);
    for (int styles : {1000, 1100}) {
        ASSERT_EQ(w.SetBackgroundColor(0, 0, 0), 0);
        ASSERT_EQ(w.BeginShape(), 0);
        ASSERT_EQ(w.PutShapeBounds(0, 0, kTw, kTw), 0);
        ASSERT_EQ(w.PutFillStyleCount(styles), 0);
        for (int s = 1; s <= styles; ++s)
            ASSERT_EQ(w.PutSolidFill(s & 0xFF, 7, 9), 0);
        ASSERT_EQ(w.PutLineStyleCount(0), 0);
        ASSERT_EQ(w.PutStyleBits(), 0);
        for (int s = 1; s <= styles; ++s) {
            ASSERT_EQ(w.ChangeFills(s, 0, 0, 0), 0);
            for (auto [x, y] : {std::pair{kTw, 0}, {kTw, kTw}, {0, kTw}, {0, 0}})
                ASSERT_EQ(w.LineTo(x, y), 0);
        }
        ASSERT_EQ(w.EndShape(kSWFFillDepth), 0);
        ASSERT_EQ(w.ShowFrame(), 0);
        ASSERT_EQ(w.RemoveFrameShapes(), 0);
    }
    f.Finish();
    std::unique_ptr<OSIMovieSource> source;
    ASSERT_EQ(OSIOpenMovie(f.Path(), &source), 0);
    ASSERT_EQ(source->FrameCount(), 2);
    OSIMoviePlayer player(std::move(source), OSIGetMovieClock());
    const uint32_t last = uint32_t(1000 & 0xFF) << 16 | 7 << 8 | 9;
    const auto allOf = [&](uint32_t colour) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if ((player.Picture().Row(y)[x] & 0xFFFFFF) != colour) return false;
        return true;
    };
    EXPECT_TRUE(allOf(last));
    player.Start();
    clock_.now += 1.0 / 12 + 0.001;
    player.Task();
    EXPECT_EQ(player.LastError(), kOSIErrOpen);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.CurrentFrame(), 0);
    EXPECT_TRUE(allOf(last));
}

TEST_F(SWFPlayerTest, DamagedHeadersAndShapesAreRefused) {
    SwfFile f;
    std::vector<uint8_t> whole = TwoFrameMovie(f);
    const auto open = [&](const std::vector<uint8_t>& bytes) {
        f.Dir().Write("bad.swf", bytes);
        std::unique_ptr<OSIMovieSource> source;
        return OSIOpenMovie(f.Dir().File("bad.swf"), &source);
    };
    // The first shape's fill-style count (after its id and bounds) raised past what its tag
    // holds.
    std::vector<uint8_t> styles = whole;
    size_t body = 0;
    for (const Tag& t : Tags(whole))
        if (t.code == 22 && !body) body = t.body;
    ASSERT_GT(body, 0u);
    // Bounds: 5 bits of width then four fields, padded.
    const int bits = styles[body + 2] >> 3;
    const size_t countAt = body + 2 + size_t((5 + 4 * bits + 7) / 8);
    EXPECT_EQ(styles[countAt], 0); // the outline shape has no fill styles
    styles[countAt] = 0xFE;
    EXPECT_EQ(open(styles), kOSIErrOpen);

    // A frame of 65535 x 65535 pixels: past the limits before anything is sized.
    SwfFile big;
    ASSERT_EQ(big.Writer().WriteHeader(&big.File(), 65535, 65535, 12), 0);
    ASSERT_EQ(big.Writer().SetBackgroundColor(0, 0, 0), 0);
    ASSERT_EQ(big.Writer().ShowFrame(), 0);
    big.Finish(false);
    std::unique_ptr<OSIMovieSource> source;
    EXPECT_EQ(OSIOpenMovie(big.Path(), &source), kOSIErrMemory);

    // Not an uncompressed SWF, no frames, a stated length cutting the header.
    std::vector<uint8_t> compressed = whole;
    compressed[0] = 'C';
    EXPECT_EQ(open(compressed), kOSIErrOpen);
    std::vector<uint8_t> shortLength = whole;
    shortLength[4] = 12, shortLength[5] = shortLength[6] = shortLength[7] = 0;
    EXPECT_EQ(open(shortLength), kOSIErrOpen);
}

} // namespace
