// Tool buttons: the picture, decorated with the pressed look and the options and alternatives
// marks and shrunk to the chosen icon size, composed in the one shared 64 x 56 work image. The
// filters keep red and blue apart from green in masked words, so each channel's sum stays in
// its own bits and comes out truncated exactly as per channel.
#include "app/prefs/Preferences.h"
#include "app/tools/Tool.h"

namespace {
constexpr int32_t kWorkWidth = 64;
constexpr int32_t kWorkHeight = 56;
constexpr uint32_t kRedBlue = 0x00FF00FF;
constexpr uint32_t kGreen = 0x0000FF00;

// Each colour channel c becomes c/2 + c/4; the alpha byte becomes 0.
uint32_t Darken(uint32_t p) {
    return ((p >> 1) & 0x007F7F7F) + ((p >> 2) & 0x003F3F3F);
}

// The weighted sum of pixels, divided by 2^shift per channel; alpha 0.
struct WeightedSum {
    uint32_t redBlue = 0;
    uint32_t green = 0;
    void Add(uint32_t p, uint32_t w) {
        redBlue += (p & kRedBlue) * w;
        green += (p & kGreen) * w;
    }
    uint32_t Result(int shift) const {
        return ((redBlue >> shift) & kRedBlue) | ((green >> shift) & kGreen);
    }
};

// The weights of one output pixel over the 4 x 4 source block, and the shift that divides by
// their sum.
struct ThreeQuarterTap {
    uint8_t w[4][4]; // [row][column]
    int shift;
};

// t(i, j): output column i, row j of a block.
constexpr ThreeQuarterTap kTaps[3][3] = {
    {
        {{{9, 3, 0, 0}, {3, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 4}, // t(0,0)
        {{{0, 3, 3, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 3}, // t(1,0)
        {{{0, 0, 3, 9}, {0, 0, 1, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 4}, // t(2,0)
    },
    {
        {{{0, 0, 0, 0}, {3, 1, 0, 0}, {3, 1, 0, 0}, {0, 0, 0, 0}}, 3}, // t(0,1)
        {{{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}, 2}, // t(1,1)
        {{{0, 0, 0, 0}, {0, 0, 1, 3}, {0, 0, 1, 3}, {0, 0, 0, 0}}, 3}, // t(2,1)
    },
    {
        {{{0, 0, 0, 0}, {0, 0, 0, 0}, {3, 1, 0, 0}, {9, 3, 0, 0}}, 4}, // t(0,2)
        {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 3, 3, 0}}, 3}, // t(1,2)
        {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 3}, {0, 0, 3, 9}}, 4}, // t(2,2)
    },
};

void BlendMarkAt(OSIImage& work, const OSIImage& mark, int32_t left, int32_t top) {
    OSIRect source, dest;
    source.Set(0, 0, mark.Width(), mark.Height());
    dest.Set(left, top, left + mark.Width(), top + mark.Height());
    work.BlendRect(mark, source, dest);
}
} // namespace

int16_t ToolScaleToIconSize(int16_t c, int32_t iconSize) {
    if (iconSize == 0) return int16_t((2 * c) / 4);
    if (iconSize == 1) return int16_t((3 * c) / 4);
    return c;
}

OSIImage* Tool::DrawIcon(int32_t flags, OSIRect& rect) {
    // No caller draws a tool without a picture; it has no button to show.
    if (!picture) {
        rect.Set(0, 0, 0, 0);
        return nullptr;
    }
    rect.Set(0, 0, picture->Width(), picture->Height());
    const bool options = (flags & kIconOptionsMark) && HasOptions() != 0;
    const bool alternatives = (flags & kIconAlternativesMark) && owner != this;
    const bool pressed = (flags & kIconPressed) != 0;
    const int32_t tics = gPreferences.TICS;
    const bool shrink = tics < 2;
    OSIImage* work = IconWorkImage();
    if ((!options && !alternatives && !pressed && !shrink) || !work) return picture.get();

    work->CopyRect(*picture, rect, rect);
    if (pressed) DrawPressedLook(*work);
    if (options && OptionsMark()) DrawOptionsMark(*work, *OptionsMark());
    if (alternatives && AlternativesMark()) DrawAlternativesMark(*work, *AlternativesMark());
    if (tics == 0 || tics == 1) {
        OSIPoint size;
        IconSize(size);
        rect.Set(0, 0, size.h, size.v);
        if (tics == 0)
            ShrinkIconToHalf(*work);
        else
            ShrinkIconToThreeQuarters(*work);
    }
    return work;
}

OSIPoint& Tool::IconSize(OSIPoint& size) {
    const int32_t tics = gPreferences.TICS;
    size.Set(ToolScaleToIconSize(int16_t(picture ? picture->Width() : 0), tics),
             ToolScaleToIconSize(int16_t(picture ? picture->Height() : 0), tics));
    return size;
}

OSIPoint& Tool::ButtonAdvance(OSIPoint& advance) {
    const int32_t tics = gPreferences.TICS;
    advance.Set(ToolScaleToIconSize(buttonAdvance.h, tics),
                ToolScaleToIconSize(buttonAdvance.v, tics));
    return advance;
}

void Tool::DrawPressedLook(OSIImage& work) {
    // Bottom-up, so each row reads a source row two above that is not yet moved.
    for (int32_t y = kWorkHeight - 1; y >= 2; --y) {
        uint32_t* row = work.Row(y);
        const uint32_t* above = work.Row(y - 2);
        for (int32_t x = kWorkWidth - 1; x >= 2; --x)
            row[x] = Darken(above[x - 2]);
        row[0] = row[1] = 0;
    }
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < kWorkWidth; ++x)
            work.Row(y)[x] = 0;
    work.SetColor(OSIColor());
    OSIRect edge;
    edge.Set(2, 2, kWorkWidth, 3);
    work.BlendColorRect(edge, 128);
    edge.Set(2, 3, 3, kWorkHeight);
    work.BlendColorRect(edge, 128);
}

void Tool::DrawOptionsMark(OSIImage& work, const OSIImage& mark) {
    BlendMarkAt(work, mark, kWorkWidth - mark.Width(), 0);
}

void Tool::DrawAlternativesMark(OSIImage& work, const OSIImage& mark) {
    BlendMarkAt(work, mark, kWorkWidth - mark.Width(), kWorkHeight - mark.Height());
}

void Tool::ShrinkIconToHalf(OSIImage& work) {
    for (int32_t r = 0; r < kWorkHeight / 2; ++r) {
        const uint32_t* top = work.Row(2 * r);
        const uint32_t* bottom = work.Row(2 * r + 1);
        uint32_t* out = work.Row(r);
        for (int32_t k = 0; k < kWorkWidth / 2; ++k) {
            WeightedSum sum;
            sum.Add(top[2 * k], 1);
            sum.Add(top[2 * k + 1], 1);
            sum.Add(bottom[2 * k], 1);
            sum.Add(bottom[2 * k + 1], 1);
            out[k] = sum.Result(2); // read before written: out lies at or before the sources
        }
    }
}

void Tool::ShrinkIconToThreeQuarters(OSIImage& work) {
    for (int32_t n = 0; n < kWorkHeight / 4; ++n) {
        for (int32_t m = 0; m < kWorkWidth / 4; ++m) {
            uint32_t s[4][4]; // the whole block first: its outputs may overlap it
            for (int32_t j = 0; j < 4; ++j)
                for (int32_t i = 0; i < 4; ++i)
                    s[j][i] = work.Row(4 * n + j)[4 * m + i];
            for (int32_t j = 0; j < 3; ++j) {
                for (int32_t i = 0; i < 3; ++i) {
                    const ThreeQuarterTap& tap = kTaps[j][i];
                    WeightedSum sum;
                    for (int32_t b = 0; b < 4; ++b)
                        for (int32_t a = 0; a < 4; ++a)
                            if (tap.w[b][a]) sum.Add(s[b][a], tap.w[b][a]);
                    work.Row(3 * n + j)[3 * m + i] = sum.Result(tap.shift);
                }
            }
        }
    }
}
