// Plane predicates shared by the triangulations and the Boolean engine: squared distances to
// points and segments, segment crossing, the in-circle test and the two point-in-triangle rules.
// Nearness is always a squared distance compared with a squared tolerance.
#pragma once
#include <utility>

#include "platform/types/OSIVector.h"
#include "scene/object/MeshRecords.h"

using Point2D = OSIDoubleVector2;

// The working x and y (the first two scratch doubles) of a vertex.
inline Point2D WorkingXY(const MeshVertex* v) {
    return {v->work[0], v->work[1]};
}

inline double Cross2D(const Point2D& u, const Point2D& v) {
    return u.x * v.y - u.y * v.x;
}
inline Point2D Sub2D(const Point2D& a, const Point2D& b) {
    return {a.x - b.x, a.y - b.y};
}

inline double SquaredDistance2D(const Point2D& a, const Point2D& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}
// Squared distance from p to the segment a-b (to a when the segment is a point).
inline double SegmentDistanceSquared2D(const Point2D& a, const Point2D& b, const Point2D& p) {
    const Point2D d = Sub2D(b, a), q = Sub2D(p, a);
    const double len2 = d.x * d.x + d.y * d.y;
    if (len2 <= 1e-30) return SquaredDistance2D(a, p);
    const double t = (d.x * q.x + d.y * q.y) / len2;
    if (t < 0.0) return SquaredDistance2D(a, p);
    if (t > 1.0) return SquaredDistance2D(b, p);
    const Point2D on{(1.0 - t) * a.x + t * b.x, (1.0 - t) * a.y + t * b.y};
    return SquaredDistance2D(on, p);
}
// True when the squared distance from p to a-b is at most the (squared) tolerance.
inline bool IsNearSegment2D(const Point2D& a, const Point2D& b, const Point2D& p,
                            double tolerance) {
    return SegmentDistanceSquared2D(a, b, p) <= tolerance;
}
inline bool IsNearSegment2D(const MeshVertex* a, const MeshVertex* b, const MeshVertex* p,
                            double tolerance) {
    return IsNearSegment2D(WorkingXY(a), WorkingXY(b), WorkingXY(p), tolerance);
}

inline double SquaredLength2D(const Point2D& u) {
    return u.x * u.x + u.y * u.y;
}

// The in-circle test of d against a, b, c from the differences pb = b - a, pc = c - a, pd = d - a
// and the two crosses cross(pb, pd) and cross(pc, pd), for callers that have them already.
inline bool InCircleFromDifferences2D(const Point2D& pb, const Point2D& pc, const Point2D& pd,
                                      double crossBD, double crossCD) {
    const double t1 = crossBD * SquaredLength2D(pc);
    const double t2 = crossCD * SquaredLength2D(pb);
    const double t3 = Cross2D(pb, pc) * SquaredLength2D(pd);
    // t1 - t2 - t3 is the determinant; the sign of t3 carries the orientation of a, b, c.
    return t3 < 0.0 ? t2 + t3 > t1 : t2 + t3 < t1;
}

// True when d lies strictly inside the circle through a, b and c, in either orientation.
inline bool InCircle2D(const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& d) {
    const Point2D pb = Sub2D(b, a), pc = Sub2D(c, a), pd = Sub2D(d, a);
    return InCircleFromDifferences2D(pb, pc, pd, Cross2D(pb, pd), Cross2D(pc, pd));
}

// True when p1-p2 meets p3-p4 (end points included; parallel segments never meet); then s is the
// parameter of the crossing along p1-p2 and t along p3-p4. Nothing is stored otherwise.
bool IntersectSegments2D(const Point2D& p1, const Point2D& p2, const Point2D& p3, const Point2D& p4,
                         double* s, double* t);

// The crossings of the triangle's left and right sides with the horizontal line through p, or
// false when p lies below the bottom corner or at or above the top one.
inline bool ScanLineCrossings2D(Point2D a, Point2D b, Point2D c, const Point2D& p, double* x1,
                                double* x2) {
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    if (p.y < a.y || p.y >= c.y) return false;
    *x1 = a.x + (c.x - a.x) * (p.y - a.y) / (c.y - a.y);
    if (p.y < b.y)
        *x2 = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
    else
        *x2 = b.x + (c.x - b.x) * (p.y - b.y) / (c.y - b.y);
    if (*x2 < *x1) std::swap(*x1, *x2);
    return true;
}
// Scan-line test with corners sorted by y (bottom A, middle M, top T): y_A <= y < y_T, then x
// between the crossings of A-T and of A-M or M-T at that height, both ends included.
inline bool PointInTriangleClosed(const Point2D& a, const Point2D& b, const Point2D& c,
                                  const Point2D& p) {
    double x1 = 0.0, x2 = 0.0;
    return ScanLineCrossings2D(a, b, c, p, &x1, &x2) && x1 <= p.x && p.x <= x2;
}
// The same with the right end excluded, so a point on a shared edge lies in exactly one face.
inline bool PointInTriangleHalfOpen(const Point2D& a, const Point2D& b, const Point2D& c,
                                    const Point2D& p) {
    double x1 = 0.0, x2 = 0.0;
    return ScanLineCrossings2D(a, b, c, p, &x1, &x2) && x1 <= p.x && p.x < x2;
}
