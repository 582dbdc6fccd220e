// Plane predicates of the triangulations.
#include "geometry/triangulate/PlanePredicates.h"

// Solves p1 + s * d1 = p3 + t * d2 by cross products: (0,0)-(2,0) against (1,-1)-(1,1) has den 4
// and gives s = t = 0.5.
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
