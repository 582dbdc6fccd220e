// Contour tessellator: the box tree of a long ring's vertex places and the search of a corner's
// triangle in it.
#include "geometry/triangulate/ContourEarIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

bool InEarCorner(const Point2D& pa, const Point2D& pb, const Point2D& pc, const Point2D& pp) {
    return IsNearSegment2D(pa, pb, pp, 1e-10) || IsNearSegment2D(pb, pc, pp, 1e-10) ||
           IsNearSegment2D(pc, pa, pp, 1e-10) || PointInTriangleClosed(pa, pb, pc, pp);
}

bool ContourEarIndex::Prepare(ContourEdge* ring) {
    if (!ring || !PlaneBoxSearchesOn()) return false;
    try {
        double largest = 0.0;
        std::vector<const MeshVertex*> starts;
        for (ContourEdge* e = ring;;) {
            const double x = e->start->work[0], y = e->start->work[1];
            if (!std::isfinite(x) || !std::isfinite(y)) return false;
            largest = std::max({largest, std::fabs(x), std::fabs(y)});
            starts.push_back(e->start);
            if ((e = e->next) == ring) break;
        }
        if (starts.size() < size_t(kMinEdges) || largest > 1e150) return false;
        std::sort(starts.begin(), starts.end());
        std::vector<int32_t> edges; // from each distinct vertex
        for (size_t i = 0; i < starts.size();) {
            size_t j = i + 1;
            while (j < starts.size() && starts[j] == starts[i])
                ++j;
            vertices_.push_back(starts[i]);
            edges.push_back(int32_t(j - i));
            i = j;
        }
        // Places by the bits of their coordinates: equal bits, the same place to every test.
        const auto key = [&](size_t i) {
            return std::pair(std::bit_cast<uint64_t>(vertices_[i]->work[0]),
                             std::bit_cast<uint64_t>(vertices_[i]->work[1]));
        };
        std::vector<int32_t> byPlace(vertices_.size());
        for (size_t i = 0; i < byPlace.size(); ++i)
            byPlace[i] = int32_t(i);
        std::sort(byPlace.begin(), byPlace.end(),
                  [&](int32_t a, int32_t b) { return key(size_t(a)) < key(size_t(b)); });
        placeOf_.resize(vertices_.size());
        std::vector<PlaneBox> boxes;
        for (size_t k = 0; k < byPlace.size(); ++k) {
            const size_t i = size_t(byPlace[k]);
            if (k == 0 || key(i) != key(size_t(byPlace[k - 1]))) {
                const double x = vertices_[i]->work[0], y = vertices_[i]->work[1];
                boxes.push_back({x, y, x, y});
                edgesFrom_.push_back(0);
            }
            placeOf_[i] = int32_t(boxes.size() - 1);
            edgesFrom_.back() += edges[i];
        }
        tree_.Build(boxes);
        for (PlaneBox& b : boxes) {
            const double u = b.x0 + b.y0, v = b.y0 - b.x0;
            b = {u, v, u, v};
        }
        turned_.Build(boxes);
        // Wider than the nearness tolerance (a squared distance of 1e-10) and the rounding
        // of the tests. A side shorter than shortSide_ could turn its line by more than the
        // margin through rounding, so it rules nothing out.
        margin_ = 4e-5 + 1e-9 * largest;
        shortSide_ = 1e-6 * largest;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int32_t ContourEarIndex::Remove(const MeshVertex* v) {
    const auto at = std::lower_bound(vertices_.begin(), vertices_.end(), v);
    const int32_t place = placeOf_[size_t(at - vertices_.begin())];
    if (--edgesFrom_[size_t(place)] > 0) return -1;
    tree_.Remove(place);
    turned_.Remove(place);
    return place;
}

namespace {
// The corners at (x + y, y - x).
Point2D Turned(const Point2D& p) {
    return {p.x + p.y, p.y - p.x};
}

double BoxArea(const Point2D t[3], double margin) {
    const double w = std::max({t[0].x, t[1].x, t[2].x}) - std::min({t[0].x, t[1].x, t[2].x});
    const double h = std::max({t[0].y, t[1].y, t[2].y}) - std::min({t[0].y, t[1].y, t[2].y});
    return (w + 2.0 * margin) * (h + 2.0 * margin);
}
} // namespace

// Subtrees whose box lies further than the margin from the triangle hold none. The tree whose
// box round the triangle is the smaller is searched: turning by 45 degrees stretches distances
// by the square root of 2 and puts the coordinates up to twice as far out, so there the margin
// and the shortest side that counts are doubled.
int32_t ContourEarIndex::FindInCorner(const MeshVertex* a, const MeshVertex* b,
                                      const MeshVertex* c) const {
    const Point2D corner[3] = {WorkingXY(a), WorkingXY(b), WorkingXY(c)};
    const Point2D turned[3] = {Turned(corner[0]), Turned(corner[1]), Turned(corner[2])};
    const bool useTurned = BoxArea(turned, 2.0 * margin_) < 2.0 * BoxArea(corner, margin_);
    const Point2D* t = useTurned ? turned : corner;
    const double m = useTurned ? 2.0 * margin_ : margin_;
    const double shortSide = useTurned ? 2.0 * shortSide_ : shortSide_;
    const PlaneBox box{
        std::min({t[0].x, t[1].x, t[2].x}) - m, std::min({t[0].y, t[1].y, t[2].y}) - m,
        std::max({t[0].x, t[1].x, t[2].x}) + m, std::max({t[0].y, t[1].y, t[2].y}) + m};
    // Each side's outward normal (the side turned a quarter clockwise) and the furthest a
    // point within the margin can reach along it.
    double nx[3], ny[3], limit[3];
    int sides = 0;
    const auto addSide = [&](const Point2D& from, const Point2D& e) {
        const double ax = std::fabs(e.x), ay = std::fabs(e.y);
        if (std::max(ax, ay) < shortSide) return;
        nx[sides] = e.y, ny[sides] = -e.x;
        limit[sides] = e.y * from.x - e.x * from.y + m * (ax + ay);
        ++sides;
    };
    if (Cross2D(Sub2D(t[1], t[0]), Sub2D(t[2], t[0])) > 0.0) {
        for (int i = 0; i < 3; ++i)
            addSide(t[i], Sub2D(t[(i + 1) % 3], t[i]));
    } else {
        // Corners in a line (a ring passing one place twice makes many): all three lie on the
        // line of the longest side to within rounding, and so does every place the test takes,
        // within the nearness tolerance; the band of the margin either side of it holds them.
        int i = 0;
        double longest = -1.0;
        for (int k = 0; k < 3; ++k) {
            const Point2D e = Sub2D(t[(k + 1) % 3], t[k]);
            const double size = std::max(std::fabs(e.x), std::fabs(e.y));
            if (size > longest) longest = size, i = k;
        }
        const Point2D e = Sub2D(t[(i + 1) % 3], t[i]);
        addSide(t[i], e);
        addSide(t[(i + 1) % 3], Point2D{-e.x, -e.y});
    }
    const auto near = [&](const PlaneBox& b) {
        if (!b.Overlaps(box)) return false;
        for (int k = 0; k < sides; ++k) {
            // The box corner least far along the normal.
            const double x = nx[k] > 0.0 ? b.x0 : b.x1, y = ny[k] > 0.0 ? b.y0 : b.y1;
            if (nx[k] * x + ny[k] * y > limit[k]) return false;
        }
        return true;
    };
    const auto samePlace = [](const Point2D& p, const Point2D& q) {
        return p.x == q.x && p.y == q.y;
    };
    int32_t found = -1;
    (useTurned ? turned_ : tree_).Search(near, [&](int32_t i) {
        const PlaneBox& b = tree_.Box(i);
        const Point2D p{b.x0, b.y0};
        const Point2D* q = corner;
        if (samePlace(p, q[0]) || samePlace(p, q[1]) || samePlace(p, q[2])) return false;
        if (!InEarCorner(q[0], q[1], q[2], p)) return false;
        found = i;
        return true;
    });
    return found;
}
