// Tool buttons composed from small fixtures: the pressed look, the two marks and the two
// shrinks, checked pixel by pixel against a per-channel reference written from the rules
// (plain integer arithmetic on each channel, no packed words).
#include <random>

#include "app/prefs/Preferences.h"
#include "tests/app/ToolTestSupport.h"

namespace {

// Builds each expected button image in a plain pixel vector and compares it with what
// Tool::DrawIcon returns. A test picks the icon size through gPreferences.TICS, fills a
// PictureTool with seeded noise or one colour, draws it with flags and reads the image back. The
// reference functions chain in the order the drawing has to follow: pressed look, marks, shrink.
// The fixture creates the tools first, because the marks and the shared work image come from that
// step.
constexpr int kW = 64;
constexpr int kH = 56;

using Pixels = std::vector<uint32_t>; // kW x kH, row by row

uint32_t Channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

// Nothing is masked here, so each value must be at most 255; 256 in b would show up as 1 in g.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

// Applies f to each colour channel; alpha 0.
template <class F> uint32_t PerChannel(F f) {
    return Rgb(f(16), f(8), f(0));
}

// The same seed gives the same pixels on each run, so a failure can be repeated.
Pixels Random(uint32_t seed, bool withAlpha = true) {
    std::mt19937 rng(seed);
    Pixels p(kW * kH);
    for (uint32_t& v : p)
        v = withAlpha ? uint32_t(rng()) : uint32_t(rng()) & 0xFFFFFF;
    return p;
}

// Copies the full 64 x 56 area even for a shrunk button, so comparisons also cover the pixels
// around it.
Pixels Read(const OSIImage& image) {
    Pixels p(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[y * kW + x] = image.Row(y)[x];
    return p;
}

void Write(OSIImage& image, const Pixels& p) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image.Row(y)[x] = p[y * kW + x];
}

Pixels PressedReference(const Pixels& in) {
    // The zeros left in rows 0 and 1 and columns 0 and 1 are the black strip that the picture
    // uncovers by moving two pixels down and right.
    Pixels out(kW * kH, 0);
    for (int y = 2; y < kH; ++y)
        for (int x = 2; x < kW; ++x) {
            const uint32_t s = in[(y - 2) * kW + x - 2];
            // The two divisions truncate separately: 255 gives 127 + 63 = 190, while 255 * 3 / 4
            // would give 191.
            out[y * kW + x] = PerChannel([&](int sh) {
                const uint32_t c = Channel(s, sh);
                return c / 2 + c / 4;
            });
        }
    for (int x = 2; x < kW; ++x) // the half-dark top edge
        out[2 * kW + x] = PerChannel([&](int sh) { return Channel(out[2 * kW + x], sh) / 2; });
    // Starts at row 3 because the loop above already halved the corner pixel at (2, 2); a second
    // halving would turn 95 into 47.
    for (int y = 3; y < kH; ++y) // and left edge
        out[y * kW + 2] = PerChannel([&](int sh) { return Channel(out[y * kW + 2], sh) / 2; });
    return out;
}

Pixels HalfReference(const Pixels& in) {
    // Reads come from the input and writes go to the copy, so no block averages pixels that are
    // already shrunk. Outside the top-left 32 x 28 the input stays, alpha included.
    Pixels out = in;
    for (int r = 0; r < kH / 2; ++r)
        for (int k = 0; k < kW / 2; ++k) {
            auto s = [&](int dx, int dy) { return in[(2 * r + dy) * kW + 2 * k + dx]; };
            out[r * kW + k] = PerChannel([&](int sh) {
                return (Channel(s(0, 0), sh) + Channel(s(1, 0), sh) + Channel(s(0, 1), sh) +
                        Channel(s(1, 1), sh)) /
                       4;
            });
        }
    return out;
}

Pixels ThreeQuarterReference(const Pixels& in) {
    Pixels out = in;
    for (int n = 0; n < kH / 4; ++n)
        for (int m = 0; m < kW / 4; ++m) {
            for (int sh : {16, 8, 0}) {
                auto s = [&](int i, int j) {
                    return Channel(in[(4 * n + j) * kW + 4 * m + i], sh);
                };
                // The weights are products of one pair per axis: 3:1 for the first output pixel,
                // 1:1 for the middle one, 1:3 for the last. So a corner has 9, 3, 3, 1 over 16 and
                // the centre four ones over 4. They add up to the divisor, which keeps a flat
                // colour unchanged.
                const uint32_t t[3][3] = {
                    // [j][i], the table of the filter
                    {(9 * s(0, 0) + 3 * s(1, 0) + 3 * s(0, 1) + s(1, 1)) / 16,
                     (3 * s(1, 0) + 3 * s(2, 0) + s(1, 1) + s(2, 1)) / 8,
                     (3 * s(2, 0) + 9 * s(3, 0) + s(2, 1) + 3 * s(3, 1)) / 16},
                    {(3 * s(0, 1) + s(1, 1) + 3 * s(0, 2) + s(1, 2)) / 8,
                     (s(1, 1) + s(2, 1) + s(1, 2) + s(2, 2)) / 4,
                     (s(2, 1) + 3 * s(3, 1) + s(2, 2) + 3 * s(3, 2)) / 8},
                    {(3 * s(0, 2) + s(1, 2) + 9 * s(0, 3) + 3 * s(1, 3)) / 16,
                     (s(1, 2) + s(2, 2) + 3 * s(1, 3) + 3 * s(2, 3)) / 8,
                     (s(2, 2) + 3 * s(3, 2) + 3 * s(2, 3) + 9 * s(3, 3)) / 16},
                };
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i) {
                        uint32_t& o = out[(3 * n + j) * kW + 3 * m + i];
                        // The pass for shift 16 runs first and clears the copied pixel with its
                        // alpha; the later passes OR into it. If 16 were not first in the list,
                        // this would wipe a finished channel.
                        if (sh == 16) o = 0;
                        o |= t[j][i] << sh;
                    }
            }
        }
    return out;
}

// Blends a mark by its alpha into the rectangle at (left, top).
void MarkReference(Pixels& p, const OSIImage& mark, int left, int top) {
    for (int y = 0; y < mark.Height(); ++y)
        for (int x = 0; x < mark.Width(); ++x) {
            const uint32_t m = mark.Row(y)[x];
            const uint32_t a = m >> 24;
            uint32_t& d = p[(top + y) * kW + left + x];
            // With a = 0 the colour stays exact; with a = 255, white over black gives 65025 / 256
            // = 254. The whole rectangle ends with alpha 0, even where the mark is transparent.
            d = PerChannel(
                [&](int sh) { return (Channel(m, sh) * a + Channel(d, sh) * (256 - a)) / 256; });
        }
}

// A tool whose picture the test fills, with or without options.
class PictureTool : public Tool {
public:
    explicit PictureTool(int32_t options) : options_(options) {
        InitOrThrow("zzIC"_4cc, 0, 0, 0);
        picture.reset(OSIImage::Create(kW, kH));
    }
    int32_t HasOptions() override { return options_; }

private:
    int32_t options_;
};

class ToolIconTest : public ToolSceneTest {
protected:
    void SetUp() override {
        ToolSceneTest::SetUp();
        // Saved before the first ASSERT here, since googletest runs TearDown even after a fatal
        // failure in SetUp, and that would then write 0 into the preference.
        saved_ = gPreferences.TICS;
        ASSERT_EQ(Tool::CreateAllTools(), kOSINoErr); // the work image and the marks
        ASSERT_NE(Tool::OptionsMark(), nullptr);
        ASSERT_NE(Tool::AlternativesMark(), nullptr);
    }
    void TearDown() override {
        gPreferences.TICS = saved_;
        Tool::DestroyAllTools(); // the picture tools too
        ToolSceneTest::TearDown();
    }
    // The pointer is only borrowed: DestroyAllTools in TearDown destroys the tool, so a test must
    // not delete it.
    PictureTool* MakeTool(const Pixels& pixels, int32_t options = 0) {
        auto* t = new PictureTool(options);
        Write(*t->picture, pixels);
        return t;
    }

private:
    int32_t saved_ = 0;
};

TEST_F(ToolIconTest, UndecoratedFullSizeButtonIsThePictureItself) {
    gPreferences.TICS = 2;
    PictureTool* plain = MakeTool(Random(1), 0);
    // Marks that do not apply: no options, and no drawer owns the tool.
    for (int32_t flags : {0, 1, 2, 3, 4}) {
        OSIRect r;
        EXPECT_EQ(plain->DrawIcon(flags, r), plain->picture.get()) << flags;
        EXPECT_EQ(r, (OSIRect{0, 0, 56, 64})) << flags;
    }
}

TEST_F(ToolIconTest, PressedLookMovesDarkensAndEdges) {
    gPreferences.TICS = 2;
    const Pixels in = Random(2);
    PictureTool* t = MakeTool(in);
    OSIRect r;
    const OSIImage* image = t->DrawIcon(kIconPressed, r);
    // The work image is shared, so a result has to be read before the next DrawIcon composes over
    // it.
    ASSERT_EQ(image, Tool::IconWorkImage());
    EXPECT_EQ(r, (OSIRect{0, 0, 56, 64}));
    EXPECT_EQ(Read(*image), PressedReference(in));

    // The documented white pixel: 190 in the body, 95 on the edges, alpha 0.
    PictureTool* white = MakeTool(Pixels(kW * kH, 0x12FFFFFF));
    const OSIImage* w = white->DrawIcon(kIconPressed, r);
    EXPECT_EQ(w->Row(0)[10], 0u);
    EXPECT_EQ(w->Row(1)[10], 0u);
    EXPECT_EQ(w->Row(20)[0], 0u);
    EXPECT_EQ(w->Row(20)[1], 0u);
    EXPECT_EQ(w->Row(2)[10], 0x5F5F5Fu);
    EXPECT_EQ(w->Row(20)[2], 0x5F5F5Fu);
    EXPECT_EQ(w->Row(3)[3], 0xBEBEBEu);
    EXPECT_EQ(w->Row(55)[63], 0xBEBEBEu);
}

TEST_F(ToolIconTest, MarksGoToTheirCornersOnlyWhenTheyApply) {
    gPreferences.TICS = 2;
    const Pixels in = Random(3, false);
    const OSIImage& options = *Tool::OptionsMark();
    const OSIImage& alternatives = *Tool::AlternativesMark();
    PictureTool* t = MakeTool(in, 1);
    Tool drawer; // stands for the drawer that adopted the tool
    t->owner = &drawer;

    Pixels want = in;
    MarkReference(want, options, kW - options.Width(), 0);
    OSIRect r;
    EXPECT_EQ(Read(*t->DrawIcon(kIconOptionsMark, r)), want);
    MarkReference(want, alternatives, kW - alternatives.Width(), kH - alternatives.Height());
    EXPECT_EQ(Read(*t->DrawIcon(kIconOptionsMark | kIconAlternativesMark, r)), want);

    // Pressed first, then the marks over it.
    Pixels pressed = PressedReference(in);
    MarkReference(pressed, options, kW - options.Width(), 0);
    EXPECT_EQ(Read(*t->DrawIcon(kIconOptionsMark | kIconPressed, r)), pressed);

    // Only the alternatives mark when the tool has no options.
    PictureTool* plain = MakeTool(in, 0);
    plain->owner = &drawer;
    Pixels alone = in;
    MarkReference(alone, alternatives, kW - alternatives.Width(), kH - alternatives.Height());
    EXPECT_EQ(Read(*plain->DrawIcon(kIconOptionsMark | kIconAlternativesMark, r)), alone);
    // The drawer is a local that is gone before TearDown destroys the tools, so neither owner may
    // still point to it. The checks above are EXPECTs; a failing ASSERT would return early and
    // skip this.
    t->owner = t;
    plain->owner = plain;
}

TEST_F(ToolIconTest, ShrinksFollowTheIconSize) {
    struct Case {
        int32_t tics;
        int16_t width, height;
        Pixels (*reference)(const Pixels&);
    } cases[] = {{0, 32, 28, HalfReference}, {1, 48, 42, ThreeQuarterReference}};
    for (const Case& c : cases) {
        gPreferences.TICS = c.tics;
        const Pixels in = Random(4 + uint32_t(c.tics));
        PictureTool* t = MakeTool(in);
        OSIRect r;
        const OSIImage* image = t->DrawIcon(0, r);
        ASSERT_EQ(image, Tool::IconWorkImage());
        EXPECT_EQ(r, (OSIRect{0, 0, c.height, c.width})) << c.tics;
        // The shrunk button fills the top-left corner; the rest keeps the copied picture.
        EXPECT_EQ(Read(*image), c.reference(in)) << c.tics;

        // A uniform white picture stays white, alpha 0, under both filters.
        PictureTool* white = MakeTool(Pixels(kW * kH, 0xFFFFFFFF));
        image = white->DrawIcon(0, r);
        // Stops at the shrunk size, because the pixels beyond it still hold the copied picture
        // with alpha 255.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(image->Row(y)[x], 0x00FFFFFFu) << c.tics << " " << x << "," << y;
    }
}

TEST_F(ToolIconTest, ShrunkPressedButtonWithMarks) {
    gPreferences.TICS = 1;
    const Pixels in = Random(7);
    PictureTool* t = MakeTool(in, 1);
    // Everything is composed at full size first, so the mark's offset comes from 64, not 48, and
    // the mark shrinks with the picture.
    Pixels want = PressedReference(in);
    MarkReference(want, *Tool::OptionsMark(), kW - Tool::OptionsMark()->Width(), 0);
    OSIRect r;
    EXPECT_EQ(Read(*t->DrawIcon(kIconOptionsMark | kIconPressed, r)), ThreeQuarterReference(want));
}

} // namespace
