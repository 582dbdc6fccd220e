// Software rasteriser, pixel side: triangle fills by integer edge walkers and spans, flat or
// smooth colour, perspective-correct wrapped textures, strict less-than depth test.
#include <algorithm>
#include <utility>

#include "platform/draw/OSIContextSoftDraw.h"
#include "platform/draw/OSISoftRaster.h"

// Runs one OSISoftStepper per channel and folds the values and quotients into single words, so one
// addition moves all three channels. A negative quotient borrows from the channel above, which
// stays exact because the word is summed as one integer. Red from 10 to 7 over 2 steps gets
// quotient -2 and first value 8, then 8 - 2 + 1 = 7. n must not be 0.
void OSISoftColorStepper::Setup(const int32_t a[3], const int32_t b[3], int32_t n) {
    packed = 0;
    q = 0;
    for (int k = 0; k < 3; ++k) {
        OSISoftStepper s;
        s.Setup(a[k], b[k], n);
        const int32_t unit = 1 << (16 - 8 * k);
        packed += s.value * unit;
        q += s.q * unit;
        error[k] = s.error;
        whenNegative[k] = s.whenNegative;
        whenNotNegative[k] = s.whenNotNegative;
    }
}

namespace {
void Channels(const OSISoftVertex& v, int32_t out[3]) {
    out[0] = OSISoftChannel(v.r);
    out[1] = OSISoftChannel(v.g);
    out[2] = OSISoftChannel(v.b);
}

void Unpack(int32_t packed, int32_t out[3]) {
    out[0] = (packed >> 16) & 255;
    out[1] = (packed >> 8) & 255;
    out[2] = packed & 255;
}

// Top, middle, bottom by y; equal y keeps the earlier argument first.
void SortByY(const OSISoftVertex*& t, const OSISoftVertex*& m, const OSISoftVertex*& b) {
    if (m->y < t->y) std::swap(t, m);
    if (b->y < m->y) {
        std::swap(m, b);
        if (m->y < t->y) std::swap(t, m);
    }
}

// Rows [top, bottom) of the triangle: the long edge on one side, the short edges on the other.
template <typename Setup, typename Step, typename Span>
void Walk(OSIContextSoftDraw& c, const OSISoftVertex* t, const OSISoftVertex* m,
          const OSISoftVertex* b, bool longLeft, int32_t height, Setup setup, Step step,
          Span span) {
    // Rows come from the same truncated y values that the edge setup uses, so the loops take as
    // many steps as the edges were set up for.
    const int32_t yt = OSISoftTrunc(t->y), ym = OSISoftTrunc(m->y), yb = OSISoftTrunc(b->y);
    OSISoftEdge longEdge, shortEdge;
    // Setup leaves an edge without height unfilled. Its values are then never read: with yt == ym
    // the first loop has no rows, and with yt == yb neither loop runs.
    setup(longEdge, *t, *b);
    setup(shortEdge, *t, *m);
    int32_t y = yt;
    // A triangle starting above row 0 is still walked from its negative y, so the edges arrive at
    // row 0 with the right values; the span callbacks skip the negative rows.
    for (const int32_t end = std::min(ym, height); y < end; ++y) {
        span(c, longLeft ? longEdge : shortEdge, longLeft ? shortEdge : longEdge, y);
        step(longEdge);
        step(shortEdge);
    }
    // The long edge carries on untouched while the short side restarts at the middle vertex. If
    // height stopped the first loop, the second has no rows either.
    setup(shortEdge, *m, *b);
    for (const int32_t end = std::min(yb, height); y < end; ++y) {
        span(c, longLeft ? longEdge : shortEdge, longLeft ? shortEdge : longEdge, y);
        step(longEdge);
        step(shortEdge);
    }
}
}  // namespace

void OSISoftSetupEdge(OSISoftEdge& e, const OSISoftVertex& p, const OSISoftVertex& q) {
    const int32_t y0 = OSISoftTrunc(p.y), y1 = OSISoftTrunc(q.y);
    const int32_t dy = y1 - y0;
    if (dy == 0) return;  // never used for a row
    // The stepper starts one step in, and depth below is set up to match: x from 10 to 20 over 5
    // rows gives 12, 14, 16, 18, 20, so the last row lands exactly on q.
    e.x.Setup(OSISoftTrunc(p.x), OSISoftTrunc(q.x), dy);
    e.depthStep = (q.z - p.z) / float(dy);
    e.depth = p.z + e.depthStep;
    int32_t a[3], b[3];
    Channels(p, a);
    Channels(q, b);
    e.color.Setup(a, b, dy);
}

void OSISoftStepEdge(OSISoftEdge& e) {
    e.x.Step();
    e.depth += e.depthStep;
    e.color.Step();
}

void OSISoftDrawSpan(OSIContextSoftDraw& c, const OSISoftEdge& l, const OSISoftEdge& r,
                     uint32_t* row, float* depthRow) {
    // The right end is excluded, so triangles meeting at an edge do not both paint its pixel on a
    // row. Empty or reversed spans leave before the division by n.
    const int32_t n = r.x.value - l.x.value;
    if (n <= 0) return;
    int32_t a[3], b[3];
    Unpack(l.color.packed, a);
    Unpack(r.color.packed, b);
    OSISoftColorStepper color;
    color.Setup(a, b, n);
    const float step = (r.depth - l.depth) / float(n);
    float depth = l.depth;
    const bool test = c.depthTest_;
    for (int32_t x = l.x.value; x < r.x.value; ++x) {
        // Depth advances before it is tested, so like the colour it is one step in at the first
        // pixel.
        depth += step;
        // Spans lie inside the viewport; the bound only guards against rounding at its edges.
        if (uint32_t(x) < uint32_t(c.width_)) {
            if (!test) {
                row[x] = uint32_t(color.packed);
            } else if (depth < depthRow[x]) {
                depthRow[x] = depth;
                row[x] = uint32_t(color.packed);
            }
        }
        // Hidden pixels step the colour too, otherwise the pixels after them would get colours
        // that belong further left.
        color.Step();
    }
}

void OSISoftFillTriangle(OSIContextSoftDraw& c, const OSISoftVertex* v0, const OSISoftVertex* v1,
                         const OSISoftVertex* v2) {
    SortByY(v0, v1, v2);
    const int64_t xt = OSISoftTrunc(v0->x), yt = OSISoftTrunc(v0->y);
    const int64_t xm = OSISoftTrunc(v1->x), ym = OSISoftTrunc(v1->y);
    const int64_t xb = OSISoftTrunc(v2->x), yb = OSISoftTrunc(v2->y);
    // The sign tells on which side of the long edge the middle vertex lies. Top (0,0), middle
    // (10,5), bottom (0,10) gives 5 * 0 - 10 * 10 = -100, so the long edge is on the left. The
    // 64-bit operands keep the products from overflowing 32 bits.
    const int64_t s = (ym - yt) * (xb - xt) - (yb - yt) * (xm - xt);
    Walk(c, v0, v1, v2, s <= 0, c.height_, OSISoftSetupEdge, OSISoftStepEdge,
         [](OSIContextSoftDraw& ctx, const OSISoftEdge& l, const OSISoftEdge& r, int32_t y) {
             // Pixel rows are stride_ entries apart but depth rows width_ entries, so the two
             // offsets must not be shared.
             if (y >= 0)
                 OSISoftDrawSpan(ctx, l, r, ctx.pixels_ + size_t(y) * ctx.stride_,
                                 ctx.depth_.get() + size_t(y) * ctx.width_);
         });
}

void OSISoftSetupTexturedEdge(OSIContextSoftDraw& c, OSISoftEdge& e, const OSISoftVertex& p,
                              const OSISoftVertex& q) {
    const int32_t dy = OSISoftTrunc(q.y) - OSISoftTrunc(p.y);
    // Tested here as well, because the early return inside OSISoftSetupEdge would not stop the
    // divisions by dy below.
    if (dy == 0) return;
    OSISoftSetupEdge(e, p, q);
    const float tw = float(c.textureWidth_), th = float(c.textureHeight_);
    e.wStep = (q.w - p.w) / float(dy);
    e.w = p.w + e.wStep;
    // Projection has already multiplied u and v by w, so these are texel positions times w. They
    // change linearly over the screen, which plain texel positions do not under perspective.
    e.uStep = (q.u - p.u) * tw / float(dy);
    e.u = p.u * tw + e.uStep;
    e.vStep = (q.v - p.v) * th / float(dy);
    e.v = p.v * th + e.vStep;
}

void OSISoftStepTexturedEdge(OSISoftEdge& e) {
    OSISoftStepEdge(e);
    e.w += e.wStep;
    e.u += e.uStep;
    e.v += e.vStep;
}

void OSISoftDrawTexturedSpan(OSIContextSoftDraw& c, const OSISoftEdge& l, const OSISoftEdge& r,
                             uint32_t* row, float* depthRow) {
    const int32_t n = r.x.value - l.x.value;
    if (n < 1) return;
    // Wrap-around addressing by masks and a shift (power-of-two sizes; others stay in bounds).
    const int32_t maskU = c.textureWidth_ - 1, maskV = c.textureHeight_ - 1;
    // Becomes the base-2 logarithm of the width. For an 8 x 8 texture the masks are 7 and the
    // shift 3, so texel (9, 2) wraps to column 1 and index 1 + (2 << 3) = 17.
    int32_t shift = 0;
    for (int32_t w = c.textureWidth_; w > 1; w >>= 1) ++shift;
    const uint32_t* texels = c.texture_.data();

    int32_t a[3], b[3];
    Unpack(l.color.packed, a);
    Unpack(r.color.packed, b);
    OSISoftColorStepper color;
    color.Setup(a, b, n);
    const float inv = 1.0f / float(n);
    const float depthStep = (r.depth - l.depth) * inv, wStep = (r.w - l.w) * inv;
    const float uStep = (r.u - l.u) * inv, vStep = (r.v - l.v) * inv;
    // These four are used before they are stepped, so the first pixel takes the left edge's
    // values, while the colour is already one step in.
    float depth = l.depth, w = l.w, u = l.u, v = l.v;
    const bool test = c.depthTest_;
    for (int32_t x = l.x.value; x < r.x.value; ++x) {
        bool draw = uint32_t(x) < uint32_t(c.width_);
        if (draw && test) {
            draw = depth < depthRow[x];
            if (draw) depthRow[x] = depth;
        }
        if (draw) {
            // Dividing by w at the pixel undoes the multiplication made in projection: u = 8 with
            // w = 0.25 is texel column 32.
            const int32_t tu = OSISoftTrunc(u / w), tv = OSISoftTrunc(v / w);
            const uint32_t t = texels[(tu & maskU) + ((tv & maskV) << shift)];
            const uint32_t k = uint32_t(color.packed);
            // Shifting by 8 divides by 256 rather than 255, so full colour on a full texel gives
            // 255 * 255 >> 8 = 254.
            const uint32_t red = (((k >> 16) & 255) * ((t >> 16) & 255)) >> 8;
            const uint32_t green = (((k >> 8) & 255) * ((t >> 8) & 255)) >> 8;
            const uint32_t blue = ((k & 255) * (t & 255)) >> 8;
            // The top byte already in the pixel is kept, unlike in OSISoftDrawSpan, which stores
            // the packed colour with a zero top byte.
            row[x] = (row[x] & 0xFF000000u) | red << 16 | green << 8 | blue;
        }
        depth += depthStep;
        w += wStep;
        u += uStep;
        v += vStep;
        color.Step();
    }
}

void OSISoftFillTexturedTriangle(OSIContextSoftDraw& c, const OSISoftVertex* v0,
                                 const OSISoftVertex* v1, const OSISoftVertex* v2) {
    SortByY(v0, v1, v2);
    // The same side test as in OSISoftFillTriangle, but on untruncated coordinates. The result is
    // truncated before the comparison, so the long edge counts as left from -1 downwards; -0.5
    // becomes 0 and puts it on the right.
    const float s = (v1->y - v0->y) * (v2->x - v0->x) - (v2->y - v0->y) * (v1->x - v0->x);
    Walk(
        c, v0, v1, v2, OSISoftTrunc(s) < 0, c.height_,
        [&c](OSISoftEdge& e, const OSISoftVertex& p, const OSISoftVertex& q) {
            OSISoftSetupTexturedEdge(c, e, p, q);
        },
        OSISoftStepTexturedEdge,
        [](OSIContextSoftDraw& ctx, const OSISoftEdge& l, const OSISoftEdge& r, int32_t y) {
            if (y >= 0)
                OSISoftDrawTexturedSpan(ctx, l, r, ctx.pixels_ + size_t(y) * ctx.stride_,
                                        ctx.depth_.get() + size_t(y) * ctx.width_);
        });
}
