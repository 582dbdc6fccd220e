// Software rasteriser, geometry side: points, lines and triangles clipped in eye-space depth,
// projected to pixels, clipped to the viewport and culled; triangles end as fans of fills.
#include "platform/draw/OSISoftRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/draw/OSIContextSoftDraw.h"

int32_t OSISoftTrunc(float f) {
    // NaN is the one value that differs from itself. It has to be caught first, since it would
    // fail both range checks and reach the cast.
    if (!(f == f)) return 0;
    // 2147483520 is the largest float below 2^31; the next one up no longer fits an int32_t.
    if (f >= 2147483520.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return int32_t(f);
}

// Truncation makes 0.5 come out as 127, and 255 needs a full 1.0. NaN ends as 0 through
// OSISoftTrunc.
int32_t OSISoftChannel(float c) { return std::clamp(OSISoftTrunc(c * 255.0f), 0, 255); }

namespace {
inline uint32_t Packed(const OSISoftVertex& v) {
    return uint32_t(OSISoftChannel(v.r)) << 16 | uint32_t(OSISoftChannel(v.g)) << 8 |
           uint32_t(OSISoftChannel(v.b));
}

// Which attributes follow a vertex that moves along an edge.
struct Carry {
    // Before projection depthAndW is off: z is the coordinate being clipped and w has not been
    // computed yet. Clipping in pixels needs both to follow.
    bool color, texture, depthAndW;
};

// p = p + (q - p) t on everything but the clip coordinate, which the caller sets.
void Lerp(OSISoftVertex& p, const OSISoftVertex& from, const OSISoftVertex& to, float t,
          Carry carry) {
    // p may be the same object as from or to, as in the line clipper: a member is computed from
    // its own old values alone, so no later member sees a changed input.
    p.x = from.x + (to.x - from.x) * t;
    p.y = from.y + (to.y - from.y) * t;
    if (carry.depthAndW) {
        p.z = from.z + (to.z - from.z) * t;
        p.w = from.w + (to.w - from.w) * t;
    }
    if (carry.color) {
        p.r = from.r + (to.r - from.r) * t;
        p.g = from.g + (to.g - from.g) * t;
        p.b = from.b + (to.b - from.b) * t;
    }
    if (carry.texture) {
        p.u = from.u + (to.u - from.u) * t;
        p.v = from.v + (to.v - from.v) * t;
    }
}

enum class Axis { kZ, kX, kY };

float& Coord(OSISoftVertex& v, Axis a) { return a == Axis::kZ ? v.z : a == Axis::kX ? v.x : v.y; }
float Coord(const OSISoftVertex& v, Axis a) {
    return a == Axis::kZ ? v.z : a == Axis::kX ? v.x : v.y;
}
}  // namespace

// The rasteriser's access to the context, kept in one place.
struct OSISoftPass {
    OSIContextSoftDraw& c;

    // Index of a fresh pool entry, -1 when the pool is used up.
    int32_t Append() { return c.poolUsed_ < kOSISoftPoolSize ? c.poolUsed_++ : -1; }

    // Turns an eye-space vertex into pixels, with y flipped to grow downwards. In perspective,
    // visible depths are negative: f = 300, z = -3 and x = 1 give k = 100, a point 100 pixels
    // right of the centre. z must not be 0 there.
    void Project(const OSISoftVertex& in, OSISoftVertex& out, float offsetU, float offsetV) {
        const float f = c.focalLength_;
        const float x = in.x, y = in.y, z = in.z;  // out may be in
        if (c.perspective_) {
            const float k = -f / z;
            out.x = x * k + c.centreX_;
            out.y = c.centreY_ - y * k;
            // Nearer means smaller, as the less-than depth test expects: z = -1 gives 0 and z =
            // -10 gives 0.9. Being built on 1 / z, the value can be stepped linearly across
            // pixels.
            out.z = 1.0f / z + 1.0f;
            out.w = -1.0f / z;
        } else {
            out.x = x * f + c.centreX_;
            out.y = c.centreY_ - y * f;
            // A depth of 0 leaves one plane, z = 0: it gets the middle depth value.
            out.z = c.far_ != 0.0f ? z * 0.497f / c.far_ + 0.5f : 0.5f;
            out.w = 1.0f;
        }
        out.r = in.r, out.g = in.g, out.b = in.b, out.a = in.a;
        // The whole-repeat offset has to go in before the multiplication by w, or dividing by w at
        // the pixel would not give it back as a whole number.
        out.u = (in.u + offsetU) * out.w;
        out.v = (in.v + offsetV) * out.w;
    }

    // One Sutherland-Hodgman pass: keeps the vertices with coordinate >= plane (keepAbove) or
    // <= plane; crossings become new pool entries. Returns the output count, 0 on overflow.
    int32_t Clip(const int32_t* in, int32_t n, int32_t* out, Axis axis, float plane,
                 bool keepAbove, Carry carry) {
        auto inside = [&](const OSISoftVertex& v) {
            return keepAbove ? Coord(v, axis) >= plane : Coord(v, axis) <= plane;
        };
        int32_t m = 0;
        for (int32_t i = 0; i < n; ++i) {
            const OSISoftVertex& cur = c.pool_[in[i]];
            const OSISoftVertex& next = c.pool_[in[(i + 1) % n]];
            // A vertex exactly on the plane counts as inside. A triangle with one vertex outside
            // keeps two and gains two crossings, so it leaves with four.
            const bool curIn = inside(cur), nextIn = inside(next);
            if (curIn) {
                if (m >= kOSISoftPoolSize) return 0;
                out[m++] = in[i];
            }
            if (curIn != nextIn) {
                const int32_t j = Append();
                if (j < 0 || m >= kOSISoftPoolSize) return 0;
                // Always from the inside vertex, so a shared edge is cut at the same point
                // whichever triangle it belongs to.
                const OSISoftVertex& from = curIn ? cur : next;
                const OSISoftVertex& to = curIn ? next : cur;
                OSISoftVertex& p = c.pool_[j];
                // Copying first supplies what Lerp does not carry, such as alpha, or the colour
                // under flat shading.
                p = from;
                // The divisor is not 0: one end is on or within the plane and the other strictly
                // beyond it.
                const float t = (plane - Coord(from, axis)) / (Coord(to, axis) - Coord(from, axis));
                Lerp(p, from, to, t, carry);
                // Set exactly, since the interpolated value could be rounded to just outside the
                // plane.
                Coord(p, axis) = plane;
                out[m++] = j;
            }
        }
        return m;
    }
};

void OSISoftPlot(OSIContextSoftDraw& c, const OSISoftVertex& p) {
    // Truncation goes towards zero, so x = -0.5 still lands in column 0, while -1 is rejected.
    const int32_t x = OSISoftTrunc(p.x), y = OSISoftTrunc(p.y);
    if (x < 0 || x >= c.width_ || y < 0 || y >= c.height_) return;
    if (c.depthTest_) {
        float& d = c.depth_[size_t(y) * c.width_ + x];
        // Negated so that a NaN depth is rejected too. With the depth test off, the depth buffer
        // is neither read nor written.
        if (!(p.z < d)) return;
        d = p.z;
    }
    c.pixels_[size_t(y) * c.stride_ + x] = Packed(p);
}

void OSISoftDrawPoint(OSIContextSoftDraw& c) {
    const OSISoftVertex& v = c.pool_[0];
    // Eye depths grow towards the viewer, so far_ is the lower bound and near_ the upper; both are
    // included.
    if (v.z < c.far_ || v.z > c.near_) return;
    OSISoftPass{c}.Project(v, c.pool_[1], 0.0f, 0.0f);
    OSISoftPlot(c, c.pool_[1]);
}

void OSISoftDrawLine(OSIContextSoftDraw& c) {
    OSISoftVertex& a = c.pool_[2];
    OSISoftVertex& b = c.pool_[3];
    // Works on copies in entries 2 and 3, because the clipping and projection below overwrite them
    // and the flat colour is still read from entry 1 at the end.
    a = c.pool_[0];
    b = c.pool_[1];
    const Carry eye{c.smoothShading_, false, false};
    const float nearZ = c.near_, farZ = c.far_;
    // With both ends beyond the plane nothing is left. After this test at most one end needs
    // cutting, and the ends then differ in z, so the divisions below have a non-zero divisor.
    if (a.z < farZ && b.z < farZ) return;
    if (a.z < farZ) {
        Lerp(a, a, b, (farZ - a.z) / (b.z - a.z), eye);
        a.z = farZ;
    } else if (b.z < farZ) {
        Lerp(b, b, a, (farZ - b.z) / (a.z - b.z), eye);
        b.z = farZ;
    }
    if (a.z > nearZ && b.z > nearZ) return;
    if (a.z > nearZ && b.z <= nearZ) {
        Lerp(a, b, a, (nearZ - b.z) / (a.z - b.z), eye);
        a.z = nearZ;
    } else if (b.z > nearZ && a.z <= nearZ) {
        Lerp(b, a, b, (nearZ - a.z) / (b.z - a.z), eye);
        b.z = nearZ;
    }
    OSISoftPass pass{c};
    pass.Project(a, a, 0.0f, 0.0f);
    pass.Project(b, b, 0.0f, 0.0f);

    const OSIRectF& vp = c.viewport_;
    // Drops lines with both ends beyond the same side before any cutting.
    if ((a.x < vp.left && b.x < vp.left) || (a.x > vp.right && b.x > vp.right) ||
        (a.y < vp.top && b.y < vp.top) || (a.y > vp.bottom && b.y > vp.bottom))
        return;
    const Carry screen{c.smoothShading_, false, true};
    // Clip p against the four sides, moving it along the line towards q.
    auto clipEnd = [&](OSISoftVertex& p, const OSISoftVertex& q) {
        auto cut = [&](Axis axis, float plane) {
            const float t = (plane - Coord(p, axis)) / (Coord(q, axis) - Coord(p, axis));
            const float w = p.w;
            Lerp(p, p, q, t, screen);
            p.w = w;
            Coord(p, axis) = plane;
        };
        if (p.x > vp.right) cut(Axis::kX, vp.right);
        if (p.x < vp.left) cut(Axis::kX, vp.left);
        if (p.y > vp.bottom) cut(Axis::kY, vp.bottom);
        if (p.y < vp.top) cut(Axis::kY, vp.top);
    };
    clipEnd(a, b);
    clipEnd(b, a);
    // A flat line takes the colour of its second input vertex; the clipping above did not
    // interpolate colours in this mode.
    if (!c.smoothShading_) {
        a.r = b.r = c.pool_[1].r;
        a.g = b.g = c.pool_[1].g;
        a.b = b.b = c.pool_[1].b;
    }
    OSISoftScanLine(c, a, b);
}

void OSISoftScanLine(OSIContextSoftDraw& c, const OSISoftVertex& a, const OSISoftVertex& b) {
    // Clamping keeps the pixel and depth indices inside the buffers even when clipping left an end
    // on the right or bottom border, where x can equal the width.
    const int32_t x0 = std::clamp(OSISoftTrunc(a.x), 0, c.width_ - 1);
    const int32_t y0 = std::clamp(OSISoftTrunc(a.y), 0, c.height_ - 1);
    const int32_t x1 = std::clamp(OSISoftTrunc(b.x), 0, c.width_ - 1);
    const int32_t y1 = std::clamp(OSISoftTrunc(b.y), 0, c.height_ - 1);
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t adx = std::abs(dx), ady = std::abs(dy);
    const bool xMajor = 2 * ady < 2 * adx;
    // Walk in the increasing direction of the major axis.
    const bool fromB = xMajor ? dx < 0 : dy < 0;
    // Starting from the end with the smaller major coordinate lets the loop simply count upwards,
    // whichever way round the line was given.
    const OSISoftVertex& s = fromB ? b : a;
    const OSISoftVertex& e = fromB ? a : b;
    int32_t x = fromB ? x1 : x0, y = fromB ? y1 : y0;
    const int32_t n = xMajor ? adx : ady;
    // The end pixel is left out, so a line whose ends fall on one pixel draws nothing. This also
    // keeps the divisions by n below valid.
    if (n == 0) return;
    const int32_t minorStep = xMajor ? (fromB ? -dy : dy) < 0 ? -1 : 1
                                     : (fromB ? -dx : dx) < 0 ? -1 : 1;
    const int32_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    // Bresenham's error term, doubled to stay in integers. From (0,0) to (4,2) it starts at 0 and
    // plots (0,0), (1,1), (2,1), (3,2).
    int32_t err = 2 * minor - major;

    // With flat shading both ends carry the same colour already; smooth colours are stepped.
    const bool smooth = c.smoothShading_;
    const int32_t sc[3] = {OSISoftChannel(s.r), OSISoftChannel(s.g), OSISoftChannel(s.b)};
    OSISoftColorStepper color;
    if (smooth) {
        const int32_t ec[3] = {OSISoftChannel(e.r), OSISoftChannel(e.g), OSISoftChannel(e.b)};
        color.Setup(sc, ec, n);
    }
    const uint32_t flat = uint32_t(sc[0] << 16 | sc[1] << 8 | sc[2]);
    float depth = s.z;
    const float depthStep = (e.z - s.z) / float(n);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t px = smooth ? uint32_t(color.packed) : flat;
        bool draw = true;
        if (c.depthTest_) {
            float& d = c.depth_[size_t(y) * c.width_ + x];
            draw = depth < d;
            if (draw) d = depth;
        }
        if (draw) c.pixels_[size_t(y) * c.stride_ + x] = px;
        if (err >= 0) {
            if (xMajor) y += minorStep;
            else x += minorStep;
            err -= 2 * major;
        }
        if (xMajor) ++x;
        else ++y;
        err += 2 * minor;
        depth += depthStep;
        if (smooth) color.Step();
    }
}

// Clips in depth, projects into new pool entries, culls, clips to the viewport and fills a fan.
// Clip passes run in pairs from listA to listB and back, so the current polygon is in listA
// between stages. A convex polygon gains at most one vertex per plane, so the six planes can turn
// a triangle into nine vertices.
void OSISoftDrawTriangle(OSIContextSoftDraw& c) {
    OSISoftPass pass{c};
    const bool textured = c.texturing_ && !c.texture_.empty();
    const bool smooth = c.smoothShading_;
    int32_t* listA = c.listA_;
    int32_t* listB = c.listB_;
    listA[0] = 0, listA[1] = 1, listA[2] = 2;
    int32_t n = 3;
    c.poolUsed_ = 3;

    const OSISoftVertex* p = c.pool_;
    const float zmin = std::min({p[0].z, p[1].z, p[2].z});
    const float zmax = std::max({p[0].z, p[1].z, p[2].z});
    if (zmax < c.far_ || zmin > c.near_) return;
    if (zmin < c.far_ || zmax > c.near_) {
        const Carry eye{smooth, textured, false};
        n = pass.Clip(listA, n, listB, Axis::kZ, c.far_, true, eye);
        if (n < 3) return;
        n = pass.Clip(listB, n, listA, Axis::kZ, c.near_, false, eye);
        if (n < 3) return;
    }

    // Shift the texture coordinates by whole repeats so the smallest lie in 0..1.
    float offsetU = 0.0f, offsetV = 0.0f;
    if (textured) {
        float minU = p[listA[0]].u, minV = p[listA[0]].v;
        for (int32_t i = 1; i < n; ++i) {
            minU = std::min(minU, p[listA[i]].u);
            minV = std::min(minV, p[listA[i]].v);
        }
        // Moving all vertices by the same whole number leaves a repeating texture unchanged. A
        // smallest u of -0.25 gives an offset of 1 and becomes 0.75; without it, truncation
        // towards zero would fold texels on both sides of 0 together.
        offsetU = -std::floor(minU);
        offsetV = -std::floor(minV);
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = pass.Append();
        if (j < 0) return;
        pass.Project(c.pool_[listA[i]], c.pool_[j], offsetU, offsetV);
        listA[i] = j;
    }

    if (c.culling_) {
        const OSISoftVertex &a = p[listA[0]], &b = p[listA[1]], &d = p[listA[2]];
        // Works in pixels with y downwards: (0,0), (0,10), (10,0) gives -100 and is kept, which
        // looks counter-clockwise on screen. The opposite winding and zero area are dropped.
        if ((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y) >= 0.0f) return;
    }

    const OSIRectF& vp = c.viewport_;
    float minX = p[listA[0]].x, maxX = minX, minY = p[listA[0]].y, maxY = minY;
    for (int32_t i = 1; i < n; ++i) {
        minX = std::min(minX, p[listA[i]].x), maxX = std::max(maxX, p[listA[i]].x);
        minY = std::min(minY, p[listA[i]].y), maxY = std::max(maxY, p[listA[i]].y);
    }
    // Written so that NaN positions are rejected too.
    if (!(minX <= vp.right && maxX >= vp.left && minY <= vp.bottom && maxY >= vp.top)) return;
    const Carry screen{smooth, textured, true};
    if (minX < vp.left || maxX > vp.right) {
        n = pass.Clip(listA, n, listB, Axis::kX, vp.right, false, screen);
        if (n < 3) return;
        n = pass.Clip(listB, n, listA, Axis::kX, vp.left, true, screen);
        if (n < 3) return;
    }
    if (minY < vp.top || maxY > vp.bottom) {
        n = pass.Clip(listA, n, listB, Axis::kY, vp.bottom, false, screen);
        if (n < 3) return;
        n = pass.Clip(listB, n, listA, Axis::kY, vp.top, true, screen);
        if (n < 3) return;
    }

    // Done after clipping so that vertices created by it get the colour too. The fills still step
    // colours, but between equal ends.
    if (!smooth) {
        for (int32_t i = 0; i < n; ++i) {
            OSISoftVertex& v = c.pool_[listA[i]];
            v.r = c.color_[0], v.g = c.color_[1], v.b = c.color_[2];
        }
    }
    // A polygon of n vertices gives n - 2 triangles around the first one; for n = 5 they are
    // (0,3,4), (0,2,3) and (0,1,2).
    for (int32_t i = n - 2; i >= 1; --i) {
        if (textured)
            OSISoftFillTexturedTriangle(c, &p[listA[0]], &p[listA[i]], &p[listA[i + 1]]);
        else
            OSISoftFillTriangle(c, &p[listA[0]], &p[listA[i]], &p[listA[i + 1]]);
    }
}
