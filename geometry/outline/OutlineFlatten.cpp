// Outline curve flattening: each contour's runs of line, quadratic and cubic segments become
// plain points. A line gives its start and midpoint; a curve is split in half while the two
// half-chords turn by the angle limit or more, at least once (quadratic) or twice (cubic) and at
// most eight times deep, and never below the tolerance.
#include <cmath>

#include "geometry/outline/Outline.h"

namespace {
// Caps a curve at 2^8 = 256 pieces, and so at 256 points.
constexpr int32_t kMaxDepth = 8;

// minDepth also tells the curve's kind: 1 is a quadratic, whose p[3] is not read, and 2 is a
// cubic.
struct Segment {
    OutlinePoint p[4];
    int32_t minDepth;
};

// The kind stays kSegmentPlain, which lets a later Flatten return at once; the number stays 0
// until NumberPoints runs.
OutlinePoint Plain(double x, double y) {
    OutlinePoint p;
    p.x = x;
    p.y = y;
    return p;
}

OutlinePoint LinePoint(const OutlinePoint& p0, const OutlinePoint& p1, double t) {
    const double s = 1.0 - t;
    return Plain(s * p0.x + t * p1.x, s * p0.y + t * p1.y);
}

OutlinePoint QuadraticPoint(const OutlinePoint& p0, const OutlinePoint& p1, const OutlinePoint& p2,
                            double t) {
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so (0,0), (1,2), (2,0) give (1,1).
    const double s = 1.0 - t;
    return Plain(s * s * p0.x + 2.0 * t * s * p1.x + t * t * p2.x,
                 s * s * p0.y + 2.0 * t * s * p1.y + t * t * p2.y);
}

OutlinePoint CubicPoint(const OutlinePoint& p0, const OutlinePoint& p1, const OutlinePoint& p2,
                        const OutlinePoint& p3, double t) {
    const double s = 1.0 - t;
    const double a = s * s * s, b = 3.0 * t * s * s, c = 3.0 * t * t * s, d = t * t * t;
    return Plain(a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                 a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

OutlinePoint CurvePoint(const Segment& seg, double t) {
    return seg.minDepth == 1 ? QuadraticPoint(seg.p[0], seg.p[1], seg.p[2], t)
                             : CubicPoint(seg.p[0], seg.p[1], seg.p[2], seg.p[3], t);
}

// Leaves out the end, because the next segment starts with that same point: the line (0,0)-(4,0)
// gives (0,0) and (2,0).
[[nodiscard]] OSIErr FlattenLine(const OutlinePoint& p0, const OutlinePoint& p1, double t0,
                                 double t1, OutlineContour* out) {
    if (OSIErr err = out->Append(LinePoint(p0, p1, t0))) return err;
    return out->Append(LinePoint(p0, p1, (t0 + t1) * 0.5));
}

// One piece t0..t1 of a quadratic or cubic segment (FlattenQuadratic and FlattenCubic differ
// only in their point function and minimum depth).
[[nodiscard]] OSIErr FlattenCurve(const Segment& seg, double t0, double t1, double c, double q,
                                  int32_t depth, OutlineContour* out) {
    const double tm = (t0 + t1) * 0.5;
    // The first half goes before the second, so points are appended in the direction of travel.
    // Each piece that is not split adds only its start; its end is the start of the next piece or
    // segment.
    const auto split = [&]() -> OSIErr {
        if (OSIErr err = FlattenCurve(seg, t0, tm, c, q, depth + 1, out)) return err;
        return FlattenCurve(seg, tm, t1, c, q, depth + 1, out);
    };
    // Splits before any test is made. An S-shaped cubic can have its middle on the straight line
    // between its ends, and the turn test on the whole curve would then take it for straight.
    if (depth < seg.minDepth) return split();
    const OutlinePoint a = CurvePoint(seg, t0);
    if (depth >= kMaxDepth) return out->Append(a);
    const OutlinePoint m = CurvePoint(seg, tm);
    const double ux = m.x - a.x, uy = m.y - a.y;
    const double uu = ux * ux + uy * uy;
    // Compares squared lengths: with tolerance 2.5, q is 6.25, and a half-chord of length 2 gives
    // 4 and ends the splitting.
    if (uu < q) return out->Append(a);
    const OutlinePoint e = CurvePoint(seg, t1);
    const double vx = e.x - m.x, vy = e.y - m.y;
    const double vv = vx * vx + vy * vy;
    if (vv < q) return out->Append(a);
    // The dot product is |u||v| times the cosine of the turn, so this holds when the turn is the
    // angle or more, without an arc cosine. At a right angle the left side is 0 and the piece is
    // split.
    if (ux * vx + uy * vy <= std::sqrt(uu * vv) * c) return split();
    return out->Append(a);
}
} // namespace

OSIErr OutlineContour::Flatten(double angle, double tolerance) {
    bool plain = true;
    // A contour that is plain throughout, or empty, is left as it is.
    for (int32_t i = 0; i < count_ && plain; ++i)
        plain = points_[i].kind == kSegmentPlain;
    if (plain) return kOSINoErr;

    // The points are read from a copy because the output goes into this contour's own array and
    // can be longer than the input, which would overwrite segments not yet read.
    OutlineContour* source = Create();
    if (!source) return kOSIErrMemory;
    OSIErr err = source->Reserve(count_);
    for (int32_t i = 0; i < count_ && !err; ++i)
        err = source->Append(points_[i]);
    if (err) {
        delete source;
        return err;
    }
    // Keeps the array and its room. A failure after this leaves the contour with only the part
    // flattened so far.
    Clear();

    const double c = std::cos(angle), q = tolerance * tolerance;
    // i moves by whole segments, 2 points for a line, 3 for a quadratic and 4 for a cubic, so p0
    // is a segment's start and its kind speaks for the whole run.
    for (int32_t i = 0; i < source->Count() && !err;) {
        const OutlinePoint p0 = source->PointAt(i), p1 = source->PointAt(i + 1);
        switch (p0.kind) {
        case kSegmentLine:
            err = FlattenLine(p0, p1, 0.0, 1.0, this);
            i += 2;
            break;
        case kSegmentQuadratic:
            err = FlattenCurve({{p0, p1, source->PointAt(i + 2), {}}, 1}, 0.0, 1.0, c, q, 0, this);
            i += 3;
            break;
        case kSegmentCubic:
            err = FlattenCurve({{p0, p1, source->PointAt(i + 2), source->PointAt(i + 3)}, 2}, 0.0,
                               1.0, c, q, 0, this);
            i += 4;
            break;
        default:
            i += 2;
            break;
        }
    }
    delete source;
    return err;
}

OSIErr Outline::FlattenAll(double angle, double tolerance) {
    // Stops at the first failure; contours before it are already flat and those after it still
    // hold their curves.
    for (OutlineContour* c = first_; c; c = c->Next()) {
        if (OSIErr err = c->Flatten(angle, tolerance)) return err;
    }
    return kOSINoErr;
}
