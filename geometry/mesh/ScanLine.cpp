// The scan-line interpolation of a triangle.
#include "geometry/mesh/ScanLine.h"

#include <utility>

namespace {
// The point of the edge from a to b at row y, with its two values.
ScanCorner OnEdge(const ScanCorner& a, const ScanCorner& b, float y) {
    const float t = (y - a.y) / (b.y - a.y);
    return {a.x + (b.x - a.x) * t, y, a.p + (b.p - a.p) * t, a.q + (b.q - a.q) * t};
}
} // namespace

bool ScanLineInterpolate(ScanCorner a, ScanCorner b, ScanCorner c, float x, float y, float& p,
                         float& q) {
    // Sorted by y; of equal y the earlier corner stays first.
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    if (!(a.y <= y && y < c.y)) return false;
    ScanCorner l = OnEdge(a, c, y);
    ScanCorner r = y < b.y ? OnEdge(a, b, y) : OnEdge(b, c, y);
    if (r.x < l.x) std::swap(l, r);
    if (!(l.x <= x && x < r.x)) return false;
    p = l.p + (r.p - l.p) * (x - l.x) / (r.x - l.x);
    q = l.q + (r.q - l.q) * (x - l.x) / (r.x - l.x);
    return true;
}
