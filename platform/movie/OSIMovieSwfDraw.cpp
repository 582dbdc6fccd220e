/*
 * Draws a shape into the image in whole pixels, without blending at the edges. OSIDrawSwfShape
 * sorts the edges by the fill styles they bound, converts them to pixels, fills each style row by
 * row between pairs of crossings, then strokes the edges that have a line style over the fills.
 * Coordinates arrive in twentieths of a pixel, and a pixel belongs to a fill when its centre lies
 * inside. OSISwfDrawWork estimates the cost of the same steps beforehand, so a change to the
 * drawing needs a matching change there.
 */
#include "platform/movie/OSIMovieSwfDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieSwfShape.h"

namespace {

constexpr double kTwips = 20.0;
// Stroke samples sit this far right of and below the pixel centre, so a band whose edge runs
// through pixel centres (a line on a pixel border) covers whole pixels on one side only.
constexpr double kStrokeBias = 1.0 / 1024;

// An edge in pixels, turned to run downwards. The rows are those whose centre it crosses; a
// lastRow less than firstRow means none.
struct PixelEdge {
    double x0, y0, x1, y1; // y0 < y1
    int32_t firstRow, lastRow;
};

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

template <class Colour>
void FillStyle(const std::vector<PixelEdge>& edges, OSIImage& image, Colour colourAt) {
    if (edges.empty()) return;
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (const PixelEdge& e : edges) {
        top = std::min(top, e.firstRow);
        bottom = std::max(bottom, e.lastRow);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, image.Height() - 1);
    std::vector<const PixelEdge*> order;
    order.reserve(edges.size());
    for (const PixelEdge& e : edges)
        if (e.firstRow <= e.lastRow && e.lastRow >= top && e.firstRow <= bottom)
            order.push_back(&e);
    // Sorted by first row, so one pass over order feeds the active list as the rows go down.
    std::sort(order.begin(), order.end(),
              [](const PixelEdge* a, const PixelEdge* b) { return a->firstRow < b->firstRow; });
    std::vector<const PixelEdge*> active;
    std::vector<double> xs;
    size_t next = 0;
    for (int32_t row = top; row <= bottom; ++row) {
        while (next < order.size() && order[next]->firstRow <= row)
            active.push_back(order[next++]);
        std::erase_if(active, [row](const PixelEdge* e) { return e->lastRow < row; });
        const double yc = row + 0.5;
        xs.clear();
        for (const PixelEdge* e : active)
            xs.push_back(e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0));
        std::sort(xs.begin(), xs.end());
        uint32_t* pixels = image.Row(row);
        // Crossings are taken in pairs, inside from an even one to the next; one left without a
        // partner paints nothing.
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Crossings at 2.3 and 5.5 paint pixels 2 to 4. Pixel 5, with its centre on the right
            // edge, is left to a fill that starts there, so neighbours do not overlap.
            const double from = std::max(std::ceil(xs[i] - 0.5), 0.0);
            const double to = std::min(std::ceil(xs[i + 1] - 0.5), double(image.Width()));
            for (int32_t x = int32_t(from); x < int32_t(to); ++x)
                pixels[x] = colourAt(x, row);
        }
    }
}

// The section of the stroke around segment a-b (half width h) on the line y = yc: one interval
// of x, as the stroke is convex. False when the line misses it.
bool StrokeSection(const OSISwfEdge& e, double h, double yc, double* lo, double* hi) {
    const double ax = e.x0 / kTwips, ay = e.y0 / kTwips, bx = e.x1 / kTwips, by = e.y1 / kTwips;
    double from = INFINITY, to = -INFINITY;
    for (const double* c : {&ax, &bx}) {
        // Each end is a disc of radius h: with h 5 and a row 3 away from the end, it reaches 4 to
        // each side.
        const double cy = c == &ax ? ay : by, r2 = h * h - (yc - cy) * (yc - cy);
        if (r2 < 0) continue;
        from = std::min(from, *c - std::sqrt(r2));
        to = std::max(to, *c + std::sqrt(r2));
    }
    const double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
    if (length > 0) {
        // Along the segment s in [0, length], across it t in [-h, h]; both linear in x.
        double l = -INFINITY, u = INFINITY;
        // Narrows [l, u] to the x where k * x + c0 lies in [min, max]. When k is 0 the row is
        // wholly in or wholly out; the other call then has a k that is not 0 and makes l finite,
        // so an emptied range fails l <= u.
        const auto clip = [&](double k, double c0, double min, double max) {
            if (k == 0) {
                if (c0 < min || c0 > max) u = -INFINITY;
                return;
            }
            double x1 = (min - c0) / k, x2 = (max - c0) / k;
            if (x1 > x2) std::swap(x1, x2);
            l = std::max(l, x1);
            u = std::min(u, x2);
        };
        clip(dx / length, (-ax * dx + (yc - ay) * dy) / length, 0, length);
        clip(-dy / length, (ax * dy + (yc - ay) * dx) / length, -h, h);
        if (l <= u) {
            from = std::min(from, l);
            to = std::max(to, u);
        }
    }
    *lo = from;
    *hi = to;
    return from <= to;
}

void Stroke(const OSISwfEdge& e, double h, uint32_t colour, OSIImage& image) {
    const double top = std::min(e.y0, e.y1) / kTwips - h,
                 bottom = std::max(e.y0, e.y1) / kTwips + h;
    const int32_t first = int32_t(std::max(std::floor(top - 1), 0.0));
    const int32_t last = int32_t(std::min(std::ceil(bottom + 1), double(image.Height() - 1)));
    for (int32_t row = first; row <= last; ++row) {
        double lo = 0, hi = 0;
        if (!StrokeSection(e, h, row + 0.5 + kStrokeBias, &lo, &hi)) continue;
        // An upright line one pixel wide at x = 10 spans 9.5 to 10.5 and paints column 9 alone;
        // without the bias columns 9 and 10 would both be hit.
        const double from = std::max(std::ceil(lo - 0.5 - kStrokeBias), 0.0);
        const double to = std::min(std::floor(hi - 0.5 - kStrokeBias), double(image.Width() - 1));
        uint32_t* pixels = image.Row(row);
        for (int32_t x = int32_t(from); x <= int32_t(to); ++x)
            pixels[x] = colour;
    }
}

} // namespace

uint32_t OSISwfRadialColour(const OSISwfFill& f, double x, double y) {
    if (f.stops.empty()) return 0;
    // The matrix maps gradient space to the shape, so the point goes back through its inverse. A
    // determinant of 0 has no inverse and takes the outermost ratio.
    const double det = f.a * f.d - f.b * f.c;
    double ratio = 255;
    if (det != 0) {
        const double px = x - f.tx, py = y - f.ty;
        const double gx = (f.d * px - f.c * py) / det, gy = (-f.b * px + f.a * py) / det;
        // The gradient's radius is 16384: a distance of 8192 gives 127.5, and anything beyond the
        // radius stays at 255.
        ratio = std::min(std::hypot(gx, gy) / 16384.0, 1.0) * 255.0;
    }
    if (ratio <= f.stops.front().ratio) return f.stops.front().colour;
    for (size_t i = 1; i < f.stops.size(); ++i) {
        const OSISwfFill::Stop &p = f.stops[i - 1], &q = f.stops[i];
        if (ratio <= q.ratio)
            return q.ratio == p.ratio
                       ? q.colour
                       : Mix(p.colour, q.colour, (ratio - p.ratio) / (q.ratio - p.ratio));
    }
    return f.stops.back().colour;
}

void OSIDrawSwfShape(const OSISwfShape& shape, OSIImage& image) {
    std::vector<std::vector<PixelEdge>> byStyle(shape.fills.size() + 1);
    for (const OSISwfEdge& e : shape.edges) {
        // An edge with the same fill on both sides bounds nothing, and a level one crosses no row
        // centre.
        if (e.fill0 == e.fill1 || e.y0 == e.y1) continue;
        PixelEdge p{e.x0 / kTwips, e.y0 / kTwips, e.x1 / kTwips, e.y1 / kTwips, 0, 0};
        if (p.y0 > p.y1) {
            std::swap(p.x0, p.x1);
            std::swap(p.y0, p.y1);
        }
        // Rows whose centre y + 0.5 lies in [y0, y1).
        p.firstRow = int32_t(std::ceil(p.y0 - 0.5));
        // From 2.5 to 4.5 the rows are 2 and 3; row 4 is left to the edge that starts at 4.5, so a
        // shared corner counts once.
        p.lastRow = int32_t(std::ceil(p.y1 - 0.5)) - 1;
        for (uint16_t s : {e.fill0, e.fill1})
            if (s != 0 && s < byStyle.size()) byStyle[s].push_back(p);
    }
    for (size_t s = 1; s < byStyle.size(); ++s) {
        const OSISwfFill& fill = shape.fills[s - 1];
        if (!fill.radial)
            FillStyle(byStyle[s], image, [&](int32_t, int32_t) { return fill.colour; });
        else
            FillStyle(byStyle[s], image, [&](int32_t x, int32_t y) {
                return OSISwfRadialColour(fill, (x + 0.5) * kTwips, (y + 0.5) * kTwips);
            });
    }
    for (const OSISwfEdge& e : shape.edges) {
        if (e.line == 0 || e.line > shape.lines.size()) continue;
        const OSISwfLine& line = shape.lines[e.line - 1];
        // Lines thinner than 20 twips are drawn one pixel wide; a width of 60 gives a half width
        // of 1.5.
        Stroke(e, std::max(line.width, 20) / (2 * kTwips), line.colour, image);
    }
}

int64_t OSISwfDrawWork(const OSISwfShape& shape, int32_t width, int32_t height) {
    // Pixel rows from a to b (in pixels, either order) within the image.
    const auto rows = [height](double a, double b) {
        // Clamped while still double, so the cast stays in range even for far-off edges.
        const double top = std::clamp(std::floor(std::min(a, b)), 0.0, double(height));
        const double bottom = std::clamp(std::ceil(std::max(a, b)) + 1, 0.0, double(height));
        return int64_t(bottom - top);
    };
    std::vector<std::pair<double, double>> extent(shape.fills.size() + 1, {INFINITY, -INFINITY});
    int64_t work = 0;
    for (const OSISwfEdge& e : shape.edges) {
        const double y0 = e.y0 / kTwips, y1 = e.y1 / kTwips;
        if (e.fill0 != e.fill1) {
            work += rows(y0, y1);
            for (uint16_t s : {e.fill0, e.fill1})
                if (s != 0 && s < extent.size()) {
                    extent[s].first = std::min({extent[s].first, y0, y1});
                    extent[s].second = std::max({extent[s].second, y0, y1});
                }
        }
        if (e.line != 0 && e.line <= shape.lines.size()) {
            const double h = std::max(shape.lines[e.line - 1].width, 20) / (2 * kTwips);
            const int64_t r = rows(std::min(y0, y1) - h - 1, std::max(y0, y1) + h + 1);
            work += r * (int64_t(2 * h) + 3) + int64_t(std::abs(e.x1 - e.x0) / kTwips);
        }
    }
    for (const auto& [top, bottom] : extent)
        if (top <= bottom) work += rows(top, bottom) * width;
    return work;
}
