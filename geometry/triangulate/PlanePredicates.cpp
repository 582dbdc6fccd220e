// Plane predicates of the triangulations.
#include "geometry/triangulate/PlanePredicates.h"

#include <utility>

namespace {
// The crossings of the triangle's left and right sides with the horizontal line through p, or
// false when p lies below the bottom corner or at or above the top one.
bool ScanLineCrossings(Point2D a, Point2D b, Point2D c, const Point2D& p, double* x1, double* x2) {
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
} // namespace

double SegmentDistanceSquared2D(const Point2D& a, const Point2D& b, const Point2D& p) {
    const Point2D d = Sub2D(b, a), q = Sub2D(p, a);
    const double len2 = d.x * d.x + d.y * d.y;
    if (len2 <= 1e-30) return SquaredDistance2D(a, p);
    const double t = (d.x * q.x + d.y * q.y) / len2;
    if (t < 0.0) return SquaredDistance2D(a, p);
    if (t > 1.0) return SquaredDistance2D(b, p);
    const Point2D on{(1.0 - t) * a.x + t * b.x, (1.0 - t) * a.y + t * b.y};
    return SquaredDistance2D(on, p);
}

bool IsNearSegment2D(const Point2D& a, const Point2D& b, const Point2D& p, double tolerance) {
    return SegmentDistanceSquared2D(a, b, p) <= tolerance;
}

bool IntersectSegments2D(const Point2D& p1, const Point2D& p2, const Point2D& p3, const Point2D& p4,
                         double* s, double* t) {
    const Point2D d1 = Sub2D(p2, p1), d2 = Sub2D(p4, p3), w = Sub2D(p1, p3);
    const double den = Cross2D(d1, d2);
    if (den == 0.0) return false;
    const double ss = (w.y * d2.x - w.x * d2.y) / den;
    const double tt = (w.y * d1.x - w.x * d1.y) / den;
    if (ss < 0.0 || ss > 1.0 || tt < 0.0 || tt > 1.0) return false;
    *s = ss;
    *t = tt;
    return true;
}

bool PointInTriangleClosed(const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& p) {
    double x1 = 0.0, x2 = 0.0;
    return ScanLineCrossings(a, b, c, p, &x1, &x2) && x1 <= p.x && p.x <= x2;
}

bool PointInTriangleHalfOpen(const Point2D& a, const Point2D& b, const Point2D& c,
                             const Point2D& p) {
    double x1 = 0.0, x2 = 0.0;
    return ScanLineCrossings(a, b, c, p, &x1, &x2) && x1 <= p.x && p.x < x2;
}
