/*
 * Draws rectangles, ovals, lines, text and stretched copies straight into a 32-bit pixel buffer,
 * and scrolls parts of it. Callers pass DC coordinates; the primitives add the origin (ox_, oy_)
 * to get surface coordinates and limit their writes to clip_. That clip stays within bounds_,
 * which the constructors cut to the surface, and this chain keeps the unchecked row writes inside
 * the buffer. The oval functions share OvalSpans, which yields unclipped surface rows, so their
 * callbacks must clip for themselves.
 */
#include "platform/host/draw/HostCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/host/Host.h"
#include "platform/host/draw/HostFont.h"

// The surface points into the buffer's own vector, so a Resize that reallocates the pixels leaves
// an earlier surface dangling.
HostSurface HostSurface::Of(HostPixels& buffer) {
    return {buffer.pixels.data(), buffer.width, buffer.height, buffer.stride};
}

HostCanvas::HostCanvas(const HostSurface& surface, int originX, int originY, const OSIRect& bounds)
    : surface_(surface), ox_(originX), oy_(originY) {
    bounds_ = {std::max<int>(0, bounds.left), std::max<int>(0, bounds.top),
               std::min<int>(surface.width, bounds.right),
               std::min<int>(surface.height, bounds.bottom)};
    clip_ = bounds_;
}

HostCanvas::HostCanvas(HostDC* dc)
    : surface_(HostSurface::Of(*dc->pixels)), ox_(dc->originX), oy_(dc->originY) {
    dc->touched = true;
    bounds_ = {std::max(0, dc->clip.left), std::max(0, dc->clip.top),
               std::min(surface_.width, dc->clip.right),
               std::min(surface_.height, dc->clip.bottom)};
    // Clipped() below cuts against clip_, so clip_ must hold the DC's limits before the user clip
    // is applied.
    clip_ = bounds_;
    // The program's clip narrows what the DC allows; it never widens it.
    if (dc->hasUserClip) {
        bounds_ = Clipped({dc->userClip.left + ox_, dc->userClip.top + oy_,
                           dc->userClip.right + ox_, dc->userClip.bottom + oy_});
        clip_ = bounds_;
    }
}

// clip_ copies bounds_ here, which works because bounds_ is declared before clip_ and is therefore
// initialised first.
HostCanvas::HostCanvas(const HostSurface& surface)
    : surface_(surface), bounds_{0, 0, surface.width, surface.height}, clip_(bounds_) {}

void HostCanvas::SetClip(const OSIRect* clip) {
    if (!clip) {
        clip_ = bounds_;
        return;
    }
    clip_ = Clipped(ToSurface(*clip));
}

HostCanvas::Box HostCanvas::ToSurface(const OSIRect& r) const {
    return {r.left + ox_, r.top + oy_, r.right + ox_, r.bottom + oy_};
}

// Boxes that do not meet the clip come back inverted (l >= r or t >= b) rather than as a special
// value, so callers must treat that as empty.
HostCanvas::Box HostCanvas::Clipped(Box b) const {
    b.l = std::max(b.l, clip_.l);
    b.t = std::max(b.t, clip_.t);
    b.r = std::min(b.r, clip_.r);
    b.b = std::min(b.b, clip_.b);
    return b;
}

bool HostCanvas::Inside(int sx, int sy) const {
    return sx >= clip_.l && sx < clip_.r && sy >= clip_.t && sy < clip_.b;
}

void HostCanvas::SetPixel(int x, int y, uint32_t rgb) {
    const int sx = x + ox_, sy = y + oy_;
    if (Inside(sx, sy)) surface_.Row(sy)[sx] = rgb & 0xFFFFFF;
}

// Reads are limited by the surface and not by the clip, so a pixel that cannot be drawn may still
// be read.
uint32_t HostCanvas::GetPixel(int x, int y) const {
    const int sx = x + ox_, sy = y + oy_;
    if (sx < 0 || sy < 0 || sx >= surface_.width || sy >= surface_.height) return 0;
    return surface_.Row(sy)[sx] & 0xFFFFFF;
}

void HostCanvas::FillRect(const OSIRect& r, uint32_t rgb) {
    const Box b = Clipped(ToSurface(r));
    // std::fill needs its start not to lie past its end, whereas an inverted top and bottom merely
    // skip the loop.
    if (b.l >= b.r) return; // a rectangle turned inside out is empty
    for (int y = b.t; y < b.b; ++y)
        std::fill(surface_.Row(y) + b.l, surface_.Row(y) + b.r, rgb & 0xFFFFFF);
}

void HostCanvas::FrameRect(const OSIRect& r, uint32_t rgb) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    OSIRect edge;
    edge.Set(r.left, r.top, r.right, r.top + 1);
    FillRect(edge, rgb);
    edge.Set(r.left, r.bottom - 1, r.right, r.bottom);
    if (r.bottom - 1 > r.top) FillRect(edge, rgb);
    // The columns leave out the rows already drawn. For (0, 0, 4, 3) the rows take 4 pixels each
    // and the columns one each, 10 in all.
    edge.Set(r.left, r.top + 1, r.left + 1, r.bottom - 1);
    FillRect(edge, rgb);
    edge.Set(r.right - 1, r.top + 1, r.right, r.bottom - 1);
    if (r.right - 1 > r.left) FillRect(edge, rgb);
}

// Masking to 24 bits keeps the top byte zero, and a second call with the same rectangle and clip
// restores the colours.
void HostCanvas::InvertRect(const OSIRect& r) {
    const Box b = Clipped(ToSurface(r));
    for (int y = b.t; y < b.b; ++y) {
        uint32_t* row = surface_.Row(y);
        for (int x = b.l; x < b.r; ++x)
            row[x] = ~row[x] & 0xFFFFFF;
    }
}

// No pixel may be covered by two edges, because a second inversion would restore it. Hence the
// columns skip the corners, and a rectangle one pixel high or wide drops its second row or column.
void HostCanvas::InvertFrameRect(const OSIRect& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    OSIRect edge;
    edge.Set(r.left, r.top, r.right, r.top + 1);
    InvertRect(edge);
    if (r.bottom - 1 > r.top) {
        edge.Set(r.left, r.bottom - 1, r.right, r.bottom);
        InvertRect(edge);
    }
    edge.Set(r.left, r.top + 1, r.left + 1, r.bottom - 1);
    InvertRect(edge);
    if (r.right - 1 > r.left) {
        edge.Set(r.right - 1, r.top + 1, r.right, r.bottom - 1);
        InvertRect(edge);
    }
}

// Each row's half width comes from the ellipse equation at the row's pixel centre. For a 4 x 4 box
// at 0 the centre is 1.5 and the radius 2; row 0 has dy = -0.75 and half = 1.32, giving pixels 1
// and 2, while row 1 gets all four.
template <typename F> void HostCanvas::OvalSpans(const OSIRect& r, F span) const {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const double cx = (r.left + r.right - 1) / 2.0 + ox_;
    const double cy = (r.top + r.bottom - 1) / 2.0 + oy_;
    const double a = (w - 1) / 2.0 + 0.5, b = (h - 1) / 2.0 + 0.5; // radii to pixel edges
    for (int row = 0; row < h; ++row) {
        const int y = r.top + oy_ + row;
        const double dy = (y - cy) / b;
        const double k = 1.0 - dy * dy;
        const double half = k > 0 ? a * std::sqrt(k) : 0.0;
        // Pixel centres within the ellipse; at least the middle pixel of every row.
        int x0 = int(std::ceil(cx - half + 1e-9));
        // The 1e-9 nudges leave out a pixel centre lying exactly on the ellipse and absorb
        // rounding noise.
        int x1 = int(std::floor(cx + half - 1e-9)) + 1;
        // In narrow, tall ovals a row can miss every centre: with cx = 0.5 and half = 0.4 both
        // ends come out as 1, so the two middle pixels 0 and 1 are taken instead.
        if (x1 <= x0) {
            x0 = int(std::floor(cx));
            x1 = int(std::ceil(cx)) + 1;
        }
        span(y, x0, x1);
    }
}

template <typename F> void HostCanvas::OvalOutline(const OSIRect& r, F pixel) const {
    // A pixel of the filled ellipse belongs to the outline when one of its four neighbours
    // lies outside; rows are compared with the rows above and below.
    const int h = r.bottom - r.top;
    if (h <= 0 || r.right <= r.left) return;
    // One empty span pads each end, so the first and last rows have no neighbour and count as
    // outline over their whole width. Filling by a running index relies on OvalSpans calling back
    // once per row, top to bottom.
    std::vector<std::pair<int, int>> spans(size_t(h) + 2, {0, 0});
    int i = 1;
    OvalSpans(r, [&](int, int x0, int x1) { spans[size_t(i++)] = {x0, x1}; });
    for (int row = 1; row <= h; ++row) {
        const auto [x0, x1] = spans[size_t(row)];
        const auto up = spans[size_t(row - 1)], down = spans[size_t(row + 1)];
        const int y = r.top + oy_ + row - 1;
        for (int x = x0; x < x1; ++x) {
            const bool edge = x == x0 || x == x1 - 1 || x < up.first || x >= up.second ||
                              x < down.first || x >= down.second;
            if (edge) pixel(x, y);
        }
    }
}

// The spans already include the origin, so only the clip is applied here.
void HostCanvas::FillOval(const OSIRect& r, uint32_t rgb) {
    OvalSpans(r, [&](int y, int x0, int x1) {
        if (y < clip_.t || y >= clip_.b) return;
        x0 = std::max(x0, clip_.l);
        x1 = std::min(x1, clip_.r);
        for (int x = x0; x < x1; ++x)
            surface_.Row(y)[x] = rgb & 0xFFFFFF;
    });
}

void HostCanvas::InvertOval(const OSIRect& r) {
    OvalSpans(r, [&](int y, int x0, int x1) {
        if (y < clip_.t || y >= clip_.b) return;
        x0 = std::max(x0, clip_.l);
        x1 = std::min(x1, clip_.r);
        for (int x = x0; x < x1; ++x)
            surface_.Row(y)[x] = ~surface_.Row(y)[x] & 0xFFFFFF;
    });
}

void HostCanvas::FrameOval(const OSIRect& r, uint32_t rgb) {
    OvalOutline(r, [&](int x, int y) {
        if (Inside(x, y)) surface_.Row(y)[x] = rgb & 0xFFFFFF;
    });
}

void HostCanvas::InvertOvalFrame(const OSIRect& r) {
    OvalOutline(r, [&](int x, int y) {
        if (Inside(x, y)) surface_.Row(y)[x] = ~surface_.Row(y)[x] & 0xFFFFFF;
    });
}

// Bresenham's algorithm, with err tracking the distance from the ideal line. From (0, 0) to (3, 1)
// it sets (0, 0), (1, 0) and (2, 1). The loop stops on reaching the end point, so a line of zero
// length draws nothing.
void HostCanvas::Line(int x0, int y0, int x1, int y1, uint32_t rgb) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        SetPixel(x, y, rgb);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void HostCanvas::Text(int x, int y, const uint8_t* text, int length, const HostFont& font,
                      uint32_t rgb) {
    const uint32_t cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
    int penX = x + ox_;
    // Glyph tops are measured upwards from the baseline, so the cell's top-left is first moved
    // down by the ascent.
    const int baseline = y + oy_ + font.Ascent();
    for (int i = 0; i < length; ++i) {
        const HostFont::Glyph& g = font.GetGlyph(text[i]);
        for (int row = 0; row < g.rows; ++row) {
            const int sy = baseline - g.top + row;
            if (sy < clip_.t || sy >= clip_.b) continue;
            uint32_t* dst = surface_.Row(sy);
            for (int col = 0; col < g.width; ++col) {
                const int sx = penX + g.left + col;
                if (sx < clip_.l || sx >= clip_.r) continue;
                const uint32_t a = g.coverage[size_t(row * g.width + col)];
                if (!a) continue;
                const uint32_t p = dst[sx];
                // Adding 127 rounds the division by 255. Full coverage gives exactly the text
                // colour; 255 over 0 at coverage 128 gives 32767 / 255 = 128.
                const uint32_t r = (cr * a + ((p >> 16) & 0xFF) * (255 - a) + 127) / 255;
                const uint32_t gg = (cg * a + ((p >> 8) & 0xFF) * (255 - a) + 127) / 255;
                const uint32_t b = (cb * a + (p & 0xFF) * (255 - a) + 127) / 255;
                dst[sx] = (r << 16) | (gg << 8) | b;
            }
        }
        // The pen moves on even when the glyph was clipped away, so clipping never shifts later
        // text.
        penX += g.advance;
    }
}

void HostCanvas::StretchBlit(const OSIRect& dst, const HostSurface& src, const OSIRect& s) {
    if (!src.Valid()) return;
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const Box d = ToSurface(dst);
    const Box c = Clipped(d);
    for (int y = c.t; y < c.b; ++y) {
        // Offsets count from the unclipped destination, so a clip does not change which source
        // pixel is sampled. Stretching 2 rows to 4 picks rows 0, 0, 1, 1. Samples outside the
        // source leave the destination as it was.
        const int sy = s.top + int(int64_t(y - d.t) * sh / dh);
        if (sy < 0 || sy >= src.height) continue;
        const uint32_t* srow = src.Row(sy);
        uint32_t* drow = surface_.Row(y);
        for (int x = c.l; x < c.r; ++x) {
            const int sx = s.left + int(int64_t(x - d.l) * sw / dw);
            if (sx < 0 || sx >= src.width) continue;
            drow[x] = srow[sx] & 0xFFFFFF;
        }
    }
}

// Only the part of r inside the clip takes part, both as source and as target. The uncovered
// strips keep their old pixels until the caller repaints them.
std::vector<OSIRect> HostCanvas::Scroll(const OSIRect& r, int dx, int dy) {
    std::vector<OSIRect> uncovered;
    if (dx == 0 && dy == 0) return uncovered;
    const Box b = Clipped(ToSurface(r));
    if (b.r <= b.l || b.b <= b.t) return uncovered;
    const int w = b.r - b.l, h = b.b - b.t;
    // Source and target overlap, so the pixels are read from a copy; moving in place could
    // overwrite pixels still to be moved.
    std::vector<uint32_t> copy(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&copy[size_t(y * w)], surface_.Row(b.t + y) + b.l, size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        const int from = y - dy;
        if (from < 0 || from >= h) continue;
        uint32_t* row = surface_.Row(b.t + y) + b.l;
        for (int x = 0; x < w; ++x) {
            const int fx = x - dx;
            if (fx >= 0 && fx < w) row[x] = copy[size_t(from * w + fx)];
        }
    }
    // The strips the move left behind, in DC coordinates.
    const int l = b.l - ox_, t = b.t - oy_, rr = b.r - ox_, bb = b.b - oy_;
    OSIRect strip;
    if (dy > 0) strip.Set(l, t, rr, std::min(bb, t + dy)), uncovered.push_back(strip);
    if (dy < 0) strip.Set(l, std::max(t, bb + dy), rr, bb), uncovered.push_back(strip);
    // The side strip skips rows already reported, so the two never overlap. Moving a 10 x 10 area
    // at 0 by (3, 2) returns (0, 0, 10, 2) and (0, 2, 3, 10); a vertical move of 10 or more
    // returns the whole area once.
    const int vt = dy > 0 ? std::min(bb, t + dy) : t, vb = dy < 0 ? std::max(t, bb + dy) : bb;
    if (vb > vt) {
        if (dx > 0) strip.Set(l, vt, std::min(rr, l + dx), vb), uncovered.push_back(strip);
        if (dx < 0) strip.Set(std::max(l, rr + dx), vt, rr, vb), uncovered.push_back(strip);
    }
    return uncovered;
}
