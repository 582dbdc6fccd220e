#include <gtest/gtest.h>

#include <memory>

#include "platform/image/OSIImage.h"

namespace {
std::unique_ptr<OSIImage> Make(int w, int h, uint32_t fill = 0) {
    std::unique_ptr<OSIImage> im(OSIImage::Create(w, h));
    if (im) std::fill_n(im->GetPixels(), w * h, fill);
    return im;
}
OSIRect R(int l, int t, int r, int b) {
    OSIRect rect;
    rect.Set(l, t, r, b);
    return rect;
}
uint32_t At(const OSIImage& im, int x, int y) { return im.Row(y)[x]; }
}  // namespace

TEST(Image, CreateRefusesEmptyNegativeAndHugeSizes) {
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {32768, 1}, {1, 40000},
                        {20000, 20000}}) {
        EXPECT_EQ(OSIImage::Create(w, h), nullptr) << w << "x" << h;
    }
    auto im = Make(108, 72);
    ASSERT_TRUE(im);
    EXPECT_EQ(im->GetSize().h, 108);
    EXPECT_EQ(im->GetSize().v, 72);
    EXPECT_EQ(im->Stride(), 108);
}

TEST(Image, FillsClearTheTopByteAndCutToTheImage) {
    auto im = Make(4, 3, 0xFF000000u);
    OSIColor c;
    c.Set(1, 2, 3);
    im->SetColor(c);
    im->FillRect(R(-2, 1, 2, 9));  // cut to columns 0-1, rows 1-2
    EXPECT_EQ(At(*im, 0, 0), 0xFF000000u);
    EXPECT_EQ(At(*im, 1, 1), 0x010203u);
    EXPECT_EQ(At(*im, 1, 2), 0x010203u);
    EXPECT_EQ(At(*im, 2, 2), 0xFF000000u);
    im->FillRect(R(3, 0, 3, 3));  // no width: nothing
    EXPECT_EQ(At(*im, 3, 0), 0xFF000000u);
    im->Fill();
    EXPECT_EQ(At(*im, 3, 2), 0x010203u);
}

TEST(Image, BlendColorRect) {
    auto im = Make(2, 1, 0x7F204060u);
    OSIColor c;
    c.Set(200, 100, 0);
    im->SetColor(c);
    im->BlendColorRect(R(0, 0, 1, 1), 256);  // the colour itself, top byte kept
    EXPECT_EQ(At(*im, 0, 0), 0x7FC86400u);
    im->BlendColorRect(R(1, 0, 2, 1), 128);  // halfway: (0x20 + 200) / 2 ...
    EXPECT_EQ(At(*im, 1, 0), 0x7F000000u | (0x74u << 16) | (0x52u << 8) | 0x30u);
}

TEST(Image, BlendRectByTheSourceAlpha) {
    auto dst = Make(3, 1, 0xAA112233u);
    auto src = Make(3, 1);
    src->GetPixels()[0] = 0x00FFFFFFu;  // transparent: destination colour, top byte cleared
    src->GetPixels()[1] = 0xFF000000u;  // opaque black: the destination keeps 1/256
    src->GetPixels()[2] = 0x80FF0000u;
    dst->BlendRect(*src, R(0, 0, 3, 1), R(0, 0, 3, 1));
    EXPECT_EQ(At(*dst, 0, 0), 0x00112233u);
    EXPECT_EQ(At(*dst, 1, 0), 0x00000000u);
    EXPECT_EQ(At(*dst, 2, 0), ((0xFFu * 128 + 0x11u * 128) >> 8) << 16 | (0x22u * 128 >> 8) << 8 |
                                  (0x33u * 128 >> 8));
}

TEST(Image, CopyRectCutsBothImages) {
    auto src = Make(8, 8);
    for (int i = 0; i < 64; ++i) src->GetPixels()[i] = 0x01000000u * uint32_t(i) + uint32_t(i);
    // Destination corner at (-5, -5): only the part inside lands, taking the source pixels there.
    auto dst = Make(4, 4, 0xDEADu);
    dst->CopyRect(*src, R(0, 0, 8, 8), R(-5, -5, 3, 3));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(*dst, x, y), x < 3 && y < 3 ? At(*src, x + 5, y + 5) : 0xDEADu) << x << y;
    // A source rectangle that hangs off the source image: only the pixels that exist are copied.
    auto dst2 = Make(6, 6, 0xDEADu);
    dst2->CopyRect(*src, R(5, -2, 11, 4), R(0, 0, 6, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x < 3 && y >= 2;
            EXPECT_EQ(At(*dst2, x, y), inside ? At(*src, x + 5, y - 2) : 0xDEADu) << x << y;
        }
    dst2->BlendRect(*src, R(-100, -100, -90, -90), R(0, 0, 10, 10));  // nothing to read
    EXPECT_EQ(At(*dst2, 5, 5), 0xDEADu);
}

TEST(Image, ShrinkFromAveragesSharedEdgeBoxes) {
    auto src = Make(4, 4);
    for (int i = 0; i < 16; ++i) src->GetPixels()[i] = uint32_t(i * 10) * 0x01010101u;
    auto dst = Make(2, 2);
    dst->ShrinkFrom(*src, R(0, 0, 4, 4), R(0, 0, 2, 2));
    // Rows and columns 0-2 then 2-3.
    auto avg = [&](int x0, int x1, int y0, int y1) {
        uint32_t sum = 0, n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) sum += (y * 4 + x) * 10, ++n;
        return (sum / n) * 0x01010101u;
    };
    EXPECT_EQ(At(*dst, 0, 0), avg(0, 2, 0, 2));
    EXPECT_EQ(At(*dst, 1, 0), avg(2, 3, 0, 2));
    EXPECT_EQ(At(*dst, 1, 1), avg(2, 3, 2, 3));
    // Equal sizes still average neighbours: boxes 0-1, 1-2, 2-2, 2-3, 3-4.
    auto row = Make(5, 1);
    for (int i = 0; i < 5; ++i) row->GetPixels()[i] = uint32_t(i * 20);
    auto same = Make(5, 1);
    same->ShrinkFrom(*row, R(0, 0, 5, 1), R(0, 0, 5, 1));
    const uint32_t expect[5] = {10, 30, 40, 50, 70};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(At(*same, i, 0), expect[i]) << i;
    // A source rectangle outside the source is refused rather than read.
    same->ShrinkFrom(*row, R(3, 0, 9, 1), R(0, 0, 5, 1));
    EXPECT_EQ(At(*same, 0, 0), 10u);
}

TEST(Image, MultiplyByWeightArrangements) {
    auto dst = Make(2, 2, 0xFF80C040u);
    auto w = Make(2, 2);
    w->GetPixels()[0] = 256;
    w->GetPixels()[2] = 128;  // second row of the one-column rectangle
    dst->MultiplyBy(*w, R(0, 0, 1, 2), R(0, 0, 2, 2));
    EXPECT_EQ(At(*dst, 0, 0), 0x0080C040u);
    EXPECT_EQ(At(*dst, 1, 0), 0x0080C040u);
    EXPECT_EQ(At(*dst, 0, 1), 0x00406020u);
    EXPECT_EQ(At(*dst, 1, 1), 0x00406020u);
    // One row of weights, per column; the cut-off part's weights are skipped.
    auto d2 = Make(2, 1, 0x00FFFFFFu);
    auto w2 = Make(3, 1);
    w2->GetPixels()[0] = 0;
    w2->GetPixels()[1] = 64;
    w2->GetPixels()[2] = 256;
    d2->MultiplyBy(*w2, R(0, 0, 3, 1), R(-1, 0, 2, 1));
    EXPECT_EQ(At(*d2, 0, 0), 0x003F3F3Fu);
    EXPECT_EQ(At(*d2, 1, 0), 0x00FFFFFFu);
    // Sizes that match no arrangement, or weights off the weight image: nothing.
    d2->MultiplyBy(*w2, R(0, 0, 2, 1), R(0, 0, 1, 1));
    d2->MultiplyBy(*w2, R(2, 0, 4, 1), R(0, 0, 2, 1));
    EXPECT_EQ(At(*d2, 1, 0), 0x00FFFFFFu);
}

TEST(Image, SampleBilinearCornersAndThinImages) {
    auto im = Make(3, 2);
    im->GetPixels()[0] = 0x00FF0000u;
    im->GetPixels()[5] = 0x0000FF00u;
    float rgb[3];
    im->SampleBilinear(0, 0, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    im->SampleBilinear(1, 1, rgb);
    EXPECT_EQ(rgb[0], 0.0f);
    EXPECT_EQ(rgb[1], 1.0f);

    struct Case {
        int w, h;
        float u, v;
    } cases[] = {{1, 4, 0.5f, 0.0f}, {1, 4, 1.0f, 1.0f}, {4, 1, 0.3f, 2.0f}, {1, 1, 0.9f, 0.9f},
                 {1, 1, -5.0f, 7.0f}, {2, 2, -1e30f, 1e30f}, {1, 3, 0.0f / 0.0f, 0.5f}};
    for (const Case& c : cases) {
        auto thin = Make(c.w, c.h, 0x00336699u);
        thin->SampleBilinear(c.u, c.v, rgb);  // in bounds (ASan) and the one colour
        EXPECT_FLOAT_EQ(rgb[0], 0x33 / 255.0f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(rgb[2], 0x99 / 255.0f) << c.w << "x" << c.h;
    }
    auto ramp = Make(1, 2);
    ramp->GetPixels()[1] = 0x00FF0000u;
    ramp->SampleBilinear(0.5f, 0.75f, rgb);  // between the rows: y = 1.5 -> fy 256
    EXPECT_EQ(rgb[0], 1.0f);
}
