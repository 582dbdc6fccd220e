#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSIFloatColor.h"
#include "platform/windows/OSIColorDialog.h"

namespace {
struct Rgb {
    int r, g, b;
};

Rgb RgbOf(const OSIColor& c) {
    return {c.r, c.g, c.b};
}

OSIFloatColor Hsl(float r, float g, float b) {
    OSIFloatColor c{r, g, b};
    c.RGBToHSL();
    return c;
}

OSIFloatColor Rgb3(float h, float s, float l) {
    OSIFloatColor c{h, s, l};
    c.HSLToRGB();
    return c;
}

void ExpectColour(const OSIFloatColor& c, float r, float g, float b, float tol = 1e-6f) {
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
}
} // namespace

TEST(Color, SetHSLTable) {
    struct Case {
        int h, s, l;
        Rgb want;
    };
    const Case cases[] = {
        {0, 0, 128, {128, 128, 128}},     // no saturation: grey of the lightness
        {0, 255, 128, {255, 1, 1}},       // full saturation does not reach 0
        {42, 255, 128, {255, 248, 1}},    // last step of sector 0
        {43, 255, 128, {255, 255, 1}},    // first step of sector 1
        {86, 255, 128, {1, 255, 1}},      // sector 2 starts at green
        {129, 255, 128, {1, 255, 255}},   // sector 3 starts at cyan
        {172, 255, 128, {1, 1, 255}},     // sector 4 starts at blue
        {215, 255, 128, {255, 1, 255}},   // sector 5 starts at magenta
        {255, 255, 255, {255, 254, 255}}, // l > 128 can overshoot 255: clamped
        {200, 128, 64, {73, 32, 96}},     // sector 4, l <= 128 branch
        {100, 200, 200, {156, 244, 184}}, // sector 2, l > 128 branch
        {0, 0, 255, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        OSIColor col;
        col.SetHSL(int16_t(c.h), int16_t(c.s), int16_t(c.l));
        const Rgb got = RgbOf(col);
        EXPECT_EQ(got.r, c.want.r) << "hsl " << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(got.g, c.want.g) << "hsl " << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(got.b, c.want.b) << "hsl " << c.h << "," << c.s << "," << c.l;
    }
    // Zero lightness is black for every hue and saturation.
    for (int h = 0; h < 256; h += 17)
        for (int s = 0; s < 256; s += 51) {
            OSIColor col;
            col.InitRGB(9, 9, 9).SetHSL(int16_t(h), int16_t(s), 0);
            EXPECT_EQ(col.GetPacked(), 0u) << h << "," << s;
        }
}

TEST(Color, SetHSLLeavesSpareAndSurvivesOutOfRangeInput) {
    OSIColor col;
    col.spare = 77;
    col.SetHSL(0, 255, 128);
    EXPECT_EQ(col.spare, 77);
    // Outside 0..255 is clamped: no overflow, the nearest in-range colour.
    OSIColor a, b;
    a.SetHSL(-32768, 32767, 32767);
    b.SetHSL(0, 255, 255);
    EXPECT_EQ(a.GetPacked(), b.GetPacked());
    a.SetHSL(32767, -5, 300);
    b.SetHSL(255, 0, 255);
    EXPECT_EQ(a.GetPacked(), b.GetPacked());
}

TEST(Color, PackedFormIgnoresTopByte) {
    OSIColor c;
    EXPECT_EQ(c.spare, 0);
    EXPECT_EQ(c.GetPacked(), 0u);
    c.spare = 5;
    EXPECT_EQ(&c.InitPacked(0xAB123456u), &c);
    EXPECT_EQ(RgbOf(c).r, 0x12);
    EXPECT_EQ(RgbOf(c).g, 0x34);
    EXPECT_EQ(RgbOf(c).b, 0x56);
    EXPECT_EQ(c.spare, 5);
    EXPECT_EQ(c.GetPacked(), 0x00123456u);
    OSIColor d;
    d.SetPacked(0x00123456u);
    EXPECT_EQ(d.GetPacked(), c.GetPacked());
    d.Set(1, 2, 3);
    EXPECT_EQ(d.GetPacked(), 0x010203u);
}

TEST(Color, NamedGreys) {
    const int greys[] = {0, 100, 160, 220, 130, 255, 204};
    for (int i = 0; i < 7; ++i) {
        OSIColor c;
        c.InitRGB(1, 2, 3).spare = 9;
        c.SetNamed(i);
        EXPECT_EQ(c.spare, 0) << i;
        EXPECT_EQ(c.r, greys[i]) << i;
        EXPECT_EQ(c.g, greys[i]) << i;
        EXPECT_EQ(c.b, greys[i]) << i;
    }
    for (int bad : {7, 9, -1, 1 << 30}) {
        OSIColor c;
        c.InitRGB(1, 2, 3).spare = 9;
        c.SetNamed(bad);
        EXPECT_EQ(c.spare, 0) << bad;
        EXPECT_EQ(c.GetPacked(), 0x010203u) << bad;
    }
}

TEST(Color, FloatToByteTruncatesAndClamps) {
    struct Case {
        float in;
        int want;
    };
    const Case cases[] = {
        {0.0f, 0},
        {-0.2f, 0},
        {-0.001f, 0},
        {0.999f, 254},
        {1.0f, 255},
        {1.5f, 255},
        {0.5f, 127},
        {0.0039f, 0},
        {0.004f, 1},
        {254.9f / 255.0f, 254},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSIFloatToByte(c.in), c.want) << c.in;

    EXPECT_EQ(OSIByteToFloat(255), 1.0f);
    EXPECT_EQ(OSIByteToFloat(0), 0.0f);
    EXPECT_EQ(OSIByteToFloat(254), 254.0f * (1.0f / 255.0f));
    // Every byte survives a trip through float.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(OSIFloatToByte(OSIByteToFloat(uint8_t(b))), b);
}

TEST(FloatColor, RGBToHSLTable) {
    ExpectColour(Hsl(1, 0, 0), 0, 1, 0.5f);
    ExpectColour(Hsl(0.5f, 0.5f, 0.5f), 0, 0, 0.5f);
    ExpectColour(Hsl(0, 0, 0), 0, 0, 0);
    ExpectColour(Hsl(1, 1, 1), 0, 0, 1); // max + min = 2: saturation 0, no division by 0
    ExpectColour(Hsl(1, 1, 0), 1.0f / 6, 1, 0.5f);
    ExpectColour(Hsl(0, 1, 0), 2.0f / 6, 1, 0.5f);
    ExpectColour(Hsl(0, 1, 1), 3.0f / 6, 1, 0.5f);
    ExpectColour(Hsl(0, 0, 1), 4.0f / 6, 1, 0.5f);
    ExpectColour(Hsl(1, 0, 1), 5.0f / 6, 1, 0.5f);
    // Sector 1 (g max, r mid): the fraction falls from the max; l < 0.5.
    ExpectColour(Hsl(0.2f, 0.4f, 0.1f), (1 + 2.0f / 3) / 6, 0.6f, 0.25f);
    // Sector 5 (r max, b mid, g min); l >= 0.5.
    ExpectColour(Hsl(0.9f, 0.6f, 0.8f), (5 + 1.0f / 3) / 6, 0.6f, 0.75f);
}

TEST(FloatColor, HSLToRGBTable) {
    ExpectColour(Rgb3(1, 1, 0.5f), 1, 0, 0); // hue 1 wraps to sector 0's order
    ExpectColour(Rgb3(0, 1, 0.5f), 1, 0, 0);
    ExpectColour(Rgb3(-0.3f, 1, 0.5f), 1, 0, 0); // negative hue: sector 0, fraction clamped
    ExpectColour(Rgb3(0.5f, 1, 0.5f), 0, 1, 1);
    for (float h : {0.0f, 0.3f, 0.77f})
        for (float l : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
            ExpectColour(Rgb3(h, 0, l), l, l, l, 0);
    for (float h : {0.0f, 0.5f})
        for (float s : {0.0f, 0.5f, 1.0f})
            ExpectColour(Rgb3(h, s, 0), 0, 0, 0, 0);
    // Saturation above 1 is clamped on the way out.
    const OSIFloatColor over = Rgb3(0, 2, 0.5f);
    EXPECT_EQ(over.r, 1.0f);
    EXPECT_EQ(over.b, 0.0f);
}

TEST(FloatColor, RoundTripsThroughHSL) {
    const float steps[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.9f, 1.0f};
    for (float r : steps)
        for (float g : steps)
            for (float b : steps) {
                OSIFloatColor c{r, g, b};
                c.RGBToHSL();
                EXPECT_GE(c.r, 0.0f);
                EXPECT_LE(c.r, 1.0f);
                c.HSLToRGB();
                ExpectColour(c, r, g, b, 2e-6f);
            }
}

TEST(FloatColor, EqualityIsComponentwise) {
    const OSIFloatColor a{0.0f, 0.5f, 1.0f};
    EXPECT_TRUE(a == (OSIFloatColor{-0.0f, 0.5f, 1.0f}));
    EXPECT_TRUE(a != (OSIFloatColor{0.0f, 0.5f, 0.999f}));
    EXPECT_TRUE(a != (OSIFloatColor{0.0f, 0.4f, 1.0f}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const OSIFloatColor n{nan, 0, 0};
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
}

// The colour dialog seen from the colours: what enters it, what a confirmation or a cancel
// leaves, and the event record kept across it.
class FakeColorDialog : public OSIColorDialogUI {
public:
    bool Run(OSIColor& colour, uint32_t (&custom)[16]) override {
        seen = colour;
        gOSIEvent.what = 77; // the dialog's own loop fills the record
        if (addCustom) custom[0] = colour.GetPacked();
        lastCustom = custom[0];
        if (answer) colour = answer->first;
        return answer.has_value();
    }
    OSIColor seen;
    std::optional<std::pair<OSIColor, bool>> answer;
    bool addCustom = false;
    uint32_t lastCustom = 0;
};

TEST(FloatColor, TheDialogTakesBytesAndGivesBackQuantisedColoursOnlyWhenConfirmed) {
    FakeColorDialog dialog;
    OSISetColorDialogUI(&dialog);
    gOSIEvent.what = 5;
    OSIFloatColor c{0.999f, 1.5f, -0.2f};
    EXPECT_FALSE(c.PickWithSystemDialog()); // cancelled
    EXPECT_EQ(dialog.seen.r, 254);
    EXPECT_EQ(dialog.seen.g, 255);
    EXPECT_EQ(dialog.seen.b, 0);
    EXPECT_EQ(c.r, 0.999f); // untouched, not quantised
    EXPECT_EQ(c.g, 1.5f);
    EXPECT_EQ(gOSIEvent.what, 5); // restored
    // Confirmed unchanged: each byte / 255, 255 exactly 1.
    dialog.answer.emplace(dialog.seen, true);
    EXPECT_TRUE(c.PickWithSystemDialog());
    EXPECT_EQ(c.r, 254 * (1.0f / 255.0f));
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 0.0f);
    // The custom colours are the session's: one dialog's stay for the next.
    dialog.addCustom = true;
    EXPECT_TRUE(c.PickWithSystemDialog());
    dialog.addCustom = false;
    OSIColor other;
    other.Set(1, 2, 3);
    EXPECT_TRUE(other.PickWithSystemDialog());
    EXPECT_EQ(dialog.lastCustom, 0xFEFF00u);
    // Without a dialog installed the answer is "cancelled".
    OSISetColorDialogUI(nullptr);
    OSIFloatColor d{0.5f, 0.5f, 0.5f};
    EXPECT_FALSE(d.PickWithSystemDialog());
    EXPECT_EQ(d.r, 0.5f);
}
