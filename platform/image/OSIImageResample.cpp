// OSIImage operations that resample: box shrink, multiply by a weight image, bilinear sample.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/OSIImage.h"

namespace {
struct Box {
    int32_t first, last;  // inclusive
};

// Boxes of an S-to-D reduction by integer error-term stepping; neighbours share their edge.
std::vector<Box> Boxes(int32_t start, int32_t s, int32_t d) {
    // For s = 4, d = 2, start = 0, e begins at 4: y steps to 2 and the first box is [0, 2]; e is
    // then 2, y steps to 3 and the second box is [2, 3].
    std::vector<Box> boxes(static_cast<size_t>(d));
    int32_t y = start;
    int32_t e = 2 * (s - 1) - d;
    for (Box& b : boxes) {
        b.first = y;
        while (e >= 0) {
            ++y;
            e -= 2 * d;
        }
        // Over d boxes y moves exactly s - 1 steps, so the last box ends on the last source pixel.
        // Since y never goes back, last is never below first and a box holds at least one pixel.
        b.last = std::min(y, start + s - 1);
        e += 2 * (s - 1);
    }
    return boxes;
}

// Crossed edges are not detected here; the callers test for a width and height of at least 1
// first.
bool Inside(const OSIRect& r, int32_t width, int32_t height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

// A weight of 256 returns the channels unchanged. More than 256 would let blue spill into the red
// lane, so the caller must cap it. The top byte of the result is 0.
inline uint32_t Scale(uint32_t p, uint32_t w) {
    return ((((p & 0xFF00FFu) * w) >> 8) & 0xFF00FFu) | ((((p & 0x00FF00u) * w) >> 8) & 0x00FF00u);
}
}  // namespace

void OSIImage::ShrinkFrom(const OSIImage& source, const OSIRect& sourceRect,
                          const OSIRect& destRect) {
    const int32_t sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
    const int32_t dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
    // The boxes only ever read inside the source rectangle, so that rectangle must lie in the
    // source image.
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1 || !Inside(sourceRect, source.width_, source.height_))
        return;
    const std::vector<Box> cols = Boxes(sourceRect.left, sw, dw);
    const std::vector<Box> rows = Boxes(sourceRect.top, sh, dh);
    for (int32_t j = 0; j < dh; ++j) {
        const int32_t y = destRect.top + j;
        // Destination pixels outside the image are skipped one by one, so the boxes of the visible
        // ones stay the same however much is cut off.
        if (y < 0 || y >= height_) continue;
        for (int32_t i = 0; i < dw; ++i) {
            const int32_t x = destRect.left + i;
            if (x < 0 || x >= width_) continue;
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int32_t sy = rows[j].first; sy <= rows[j].last; ++sy) {
                const uint32_t* s = source.Row(sy);
                for (int32_t sx = cols[i].first; sx <= cols[i].last; ++sx)
                    for (int k = 0; k < 4; ++k) sum[k] += (s[sx] >> (8 * k)) & 0xFF;
            }
            const uint32_t n = uint32_t(rows[j].last - rows[j].first + 1) *
                               uint32_t(cols[i].last - cols[i].first + 1);
            uint32_t p = 0;
            // The top byte is averaged like the colours, and each division rounds down: 255 and 0
            // average to 127.
            for (int k = 0; k < 4; ++k) p |= (sum[k] / n) << (8 * k);
            Row(y)[x] = p;
        }
    }
}

void OSIImage::MultiplyBy(const OSIImage& weights, const OSIRect& weightRect,
                          const OSIRect& destRect) {
    const int32_t ww = weightRect.right - weightRect.left, wh = weightRect.bottom - weightRect.top;
    const int32_t dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
    if (dw < 1 || dh < 1 || ww < 1 || wh < 1 ||
        !Inside(weightRect, weights.width_, weights.height_))
        return;
    // Which weight a destination pixel uses: per pixel, per column or per row.
    int32_t colStep, rowStep;
    // The full-size case comes first. A step of 0 keeps reading the same weight, so a one-row
    // weight image serves every destination row and a one-column image every column. Any other
    // mismatch leaves the picture untouched.
    if (ww == dw && wh == dh) {
        colStep = 1, rowStep = 1;
    } else if (ww == dw && wh == 1) {
        colStep = 1, rowStep = 0;
    } else if (wh == dh && ww == 1) {
        colStep = 0, rowStep = 1;
    } else {
        return;
    }
    // Only the destination is cut. Weights are looked up by distance from destRect's own corner,
    // so clipping does not shift them.
    const int32_t x0 = std::max<int32_t>(destRect.left, 0), x1 = std::min<int32_t>(destRect.right, width_);
    const int32_t y0 = std::max<int32_t>(destRect.top, 0), y1 = std::min<int32_t>(destRect.bottom, height_);
    for (int32_t y = y0; y < y1; ++y) {
        const uint32_t* w = weights.Row(weightRect.top + (y - destRect.top) * rowStep) + weightRect.left;
        uint32_t* d = Row(y);
        // The weight is the whole pixel word, not one channel: 128 halves, while a word such as
        // 0x00FFFFFF counts as 256 and changes no colour. The destination's top byte becomes 0.
        for (int32_t x = x0; x < x1; ++x)
            d[x] = Scale(d[x], std::min<uint32_t>(w[(x - destRect.left) * colStep], 256));
    }
}

namespace {
// One axis of the bilinear sampler: the two neighbours and the 0..256 weight of the second.
void Axis(float t, int32_t size, int32_t* i0, int32_t* i1, uint32_t* f) {
    if (size == 1) {  // a single column or row: sample it
        *i0 = *i1 = 0;
        *f = 0;
        return;
    }
    // The position is t x size, with pixel i at position i: size 4 and t = 0.375 give 1.5, so
    // neighbours 1 and 2 with weight 128. From t = 0.75 up the last pixel is taken alone.
    const float x = t * float(size);
    // NaN and huge values are settled before any float-to-int conversion.
    if (!(x >= 0.0f)) {
        *i0 = 0, *i1 = 1, *f = 0;
        return;
    }
    if (x >= float(size - 1)) {
        *i0 = size - 2, *i1 = size - 1, *f = 256;
        return;
    }
    *i0 = int32_t(x);
    if (*i0 > size - 2) {
        *i0 = size - 2, *i1 = size - 1, *f = 256;
        return;
    }
    *i1 = *i0 + 1;
    *f = uint32_t(std::clamp(int32_t((x - float(*i0)) * 256.0f), 0, 256));
}
}  // namespace

void OSIImage::SampleBilinear(float u, float v, float rgb[3]) const {
    int32_t x0, x1, y0, y1;
    uint32_t fx, fy;
    Axis(u, width_, &x0, &x1, &fx);
    Axis(v, height_, &y0, &y1, &fy);
    const uint32_t *r0 = Row(y0), *r1 = Row(y1);
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        auto c = [shift](uint32_t p) { return (p >> shift) & 0xFF; };
        // Blends along the row first, then between the two rows. Each step is cut back to 8 bits,
        // and as the weights add up to 256 the result stays within 255, hence within 1.0 after the
        // division.
        const uint32_t top = (c(r0[x1]) * fx + c(r0[x0]) * (256 - fx)) >> 8;
        const uint32_t bottom = (c(r1[x1]) * fx + c(r1[x0]) * (256 - fx)) >> 8;
        rgb[k] = float((bottom * fy + top * (256 - fy)) >> 8) / 255.0f;
    }
}
