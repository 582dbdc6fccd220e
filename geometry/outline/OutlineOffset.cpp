// Mitred offset contours: every edge is moved by the distance to the right of its direction of
// travel, and neighbouring moved edges are joined at the crossing of their lines, one point per
// source point. A mitre reaching further than kMitreLimit times the distance from its source
// point is cut back to that length along its own direction, so sharp corners make no spikes.
#include <cmath>

#include "geometry/outline/Outline.h"
#include "platform/types/OSIVector.h"

namespace {
constexpr double kMitreLimit = 4.0;

OutlinePoint Moved(const OutlinePoint& p, const OSIDoubleVector2& by) {
    OutlinePoint m;
    m.x = p.x + by.x;
    m.y = p.y + by.y;
    m.index = p.index;
    return m;
}
} // namespace

int32_t IntersectLines2D(const OutlinePoint& a0, const OutlinePoint& a1, const OutlinePoint& b0,
                         const OutlinePoint& b1, OutlinePoint* out) {
    const double den = (a1.x - a0.x) * (b1.y - b0.y) - (a1.y - a0.y) * (b1.x - b0.x);
    if (den == 0.0) return -1;
    const double t = ((a0.y - b0.y) * (b1.x - b0.x) - (a0.x - b0.x) * (b1.y - b0.y)) / den;
    const double s = ((a0.y - b0.y) * (a1.x - a0.x) - (a0.x - b0.x) * (a1.y - a0.y)) / den;
    if (out) {
        *out = OutlinePoint{};
        out->x = a0.x * (1.0 - t) + a1.x * t;
        out->y = a0.y * (1.0 - t) + a1.y * t;
        out->index = b0.index;
    }
    return t >= 0.0 && t <= 1.0 && s >= 0.0 && s <= 1.0 ? 1 : 0;
}

OSIErr OutlineContour::BuildOffsetFrom(const OutlineContour& source, double distance) {
    const int32_t n = source.Count();
    OutlineContour* moved = Create();
    if (!moved) return kOSIErrMemory;
    // The ends of every edge moved outward: edge k runs from source point k - 1 to point k.
    OSIErr err = moved->Reserve(2 * n);
    for (int32_t k = 1; k <= n && !err; ++k) {
        const OutlinePoint prev = source.PointAt(k - 1), cur = source.PointAt(k);
        OSIDoubleVector2 normal{cur.y - prev.y, prev.x - cur.x};
        normal.Normalize();
        normal = {normal.x * distance, normal.y * distance};
        err = moved->Append(Moved(prev, normal));
        if (!err) err = moved->Append(Moved(cur, normal));
    }
    // Each source point's mitre corner: the crossing of the two moved edges that meet there.
    const double limit = kMitreLimit * std::fabs(distance);
    OutlinePoint a0 = moved->PointAt(2 * n - 2), a1 = moved->PointAt(2 * n - 1);
    for (int32_t k = 0; k < 2 * n && !err; k += 2) {
        const OutlinePoint b0 = moved->PointAt(k), b1 = moved->PointAt(k + 1);
        OutlinePoint corner = b0;
        IntersectLines2D(a0, a1, b0, b1, &corner);
        const OutlinePoint s = source.PointAt(k / 2);
        const double dx = corner.x - s.x, dy = corner.y - s.y;
        const double reach = std::sqrt(dx * dx + dy * dy);
        if (reach > limit) {
            corner.x = s.x + dx * (limit / reach);
            corner.y = s.y + dy * (limit / reach);
        }
        err = Append(corner);
        a0 = b0, a1 = b1;
    }
    delete moved;
    if (!err && count_ == 0) err = kOSIErrMemory;
    return err;
}

OSIErr OutlineContour::MakeOffset(double distance) {
    OutlineContour* offset = Create();
    if (!offset) return kOSIErrMemory;
    delete offset_;
    offset_ = offset;
    return offset_->BuildOffsetFrom(*this, distance);
}

OSIErr Outline::OffsetAll(double distance) {
    if (!(distance > 0.0)) return kOSINoErr;
    for (OutlineContour* c = first_; c; c = c->Next()) {
        if (OSIErr err = c->MakeOffset(distance)) return err;
    }
    return kOSINoErr;
}
