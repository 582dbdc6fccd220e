// Contour tessellator: cutting one bridged ring into triangles by ear clipping. A long ring's
// vertices sit in a box tree, so the test of a corner reads the vertices near its triangle
// rather than the whole ring; the ears found are the same.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/DelaunayFlip.h"
#include "geometry/triangulate/PlanePredicates.h"
#include "geometry/triangulate/PlaneBoxTree.h"

namespace {
// Below this many ring edges the walk of the ring is as fast and allocates nothing.
constexpr int32_t kIndexedEarMinEdges = 64;

bool SamePlace(const MeshVertex* p, const MeshVertex* q) {
    return p->work[0] == q->work[0] && p->work[1] == q->work[1];
}

// The ear test's rule for one vertex: in or on the triangle, or within the nearness tolerance
// of a side.
bool InCorner(const Point2D& pa, const Point2D& pb, const Point2D& pc, const Point2D& pp) {
    return IsNearSegment2D(pa, pb, pp, 1e-10) || IsNearSegment2D(pb, pc, pp, 1e-10) ||
           IsNearSegment2D(pc, pa, pp, 1e-10) || PointInTriangleClosed(pa, pb, pc, pp);
}

// The ring's vertices (each once, however often the ring passes it) in a box tree, each live
// while some ring edge starts at it.
class EarIndex {
public:
    // False when the ring is short or its coordinates unfit (not finite, or so large that the
    // products of the side tests could overflow): the ring is then walked.
    bool Prepare(ContourEdge* ring) {
        if (!ring || !PlaneBoxSearchesOn()) return false;
        try {
            double largest = 0.0;
            for (ContourEdge* e = ring;;) {
                const double x = e->start->work[0], y = e->start->work[1];
                if (!std::isfinite(x) || !std::isfinite(y)) return false;
                largest = std::max({largest, std::fabs(x), std::fabs(y)});
                vertices_.push_back(e->start);
                if ((e = e->next) == ring) break;
            }
            if (vertices_.size() < size_t(kIndexedEarMinEdges) || largest > 1e150) return false;
            std::sort(vertices_.begin(), vertices_.end());
            std::vector<PlaneBox> boxes;
            for (size_t i = 0; i < vertices_.size();) {
                size_t j = i + 1;
                while (j < vertices_.size() && vertices_[j] == vertices_[i])
                    ++j;
                const double x = vertices_[i]->work[0], y = vertices_[i]->work[1];
                vertices_[boxes.size()] = vertices_[i];
                edgesFrom_.push_back(int32_t(j - i));
                boxes.push_back({x, y, x, y});
                i = j;
            }
            vertices_.resize(boxes.size());
            tree_.Build(boxes);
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

    // One ring edge from v fewer.
    void Remove(const MeshVertex* v) {
        const auto at = std::lower_bound(vertices_.begin(), vertices_.end(), v);
        const int32_t i = int32_t(at - vertices_.begin());
        if (--edgesFrom_[size_t(i)] == 0) tree_.Remove(i);
    }

    // Whether a vertex some ring edge starts at, other than at the places of a, b and c, lies in
    // the corner's triangle (a, b, c counter-clockwise or in a line). Subtrees whose box lies
    // further than the margin from the triangle hold none.
    bool AnyInCorner(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c) const {
        const Point2D t[3] = {WorkingXY(a), WorkingXY(b), WorkingXY(c)};
        const double m = margin_;
        const PlaneBox box{std::min({t[0].x, t[1].x, t[2].x}) - m,
                           std::min({t[0].y, t[1].y, t[2].y}) - m,
                           std::max({t[0].x, t[1].x, t[2].x}) + m,
                           std::max({t[0].y, t[1].y, t[2].y}) + m};
        // Each side's outward normal (the side turned a quarter clockwise) and the furthest
        // a point within the margin can reach along it.
        double nx[3], ny[3], limit[3];
        int sides = 0;
        if (Cross2D(Sub2D(t[1], t[0]), Sub2D(t[2], t[0])) > 0.0) {
            for (int i = 0; i < 3; ++i) {
                const Point2D e = Sub2D(t[(i + 1) % 3], t[i]);
                const double ax = std::fabs(e.x), ay = std::fabs(e.y);
                if (std::max(ax, ay) < shortSide_) continue;
                nx[sides] = e.y, ny[sides] = -e.x;
                limit[sides] = e.y * t[i].x - e.x * t[i].y + m * (ax + ay);
                ++sides;
            }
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
        return tree_.Search(near, [&](int32_t i) {
            const MeshVertex* p = vertices_[size_t(i)];
            if (SamePlace(p, a) || SamePlace(p, b) || SamePlace(p, c)) return false;
            return InCorner(t[0], t[1], t[2], WorkingXY(p));
        });
    }

private:
    std::vector<const MeshVertex*> vertices_; // by address
    std::vector<int32_t> edgesFrom_;          // ring edges starting at each
    PlaneBoxTree tree_;
    double margin_ = 0.0, shortSide_ = 0.0;
};

// The corner at b of a, b, c is convex or straight and no other ring vertex lies in or on its
// triangle (a vertex at a corner's very place is skipped: bridge ends occur twice).
bool IsEar(const ContourEdge* e, const EarIndex* index) {
    const MeshVertex* a = e->start;
    const MeshVertex* b = e->next->start;
    const MeshVertex* c = e->next->next->start;
    const Point2D pa = WorkingXY(a), pb = WorkingXY(b), pc = WorkingXY(c);
    if (Cross2D(Sub2D(pb, pa), Sub2D(pc, pa)) < 0.0) return false;
    if (index) return !index->AnyInCorner(a, b, c);
    for (const ContourEdge* o = e->next->next->next; o != e; o = o->next) {
        const MeshVertex* p = o->start;
        if (SamePlace(p, a) || SamePlace(p, b) || SamePlace(p, c)) continue;
        if (InCorner(pa, pb, pc, WorkingXY(p))) return false;
    }
    return true;
}

// The edge whose corner is cut next: the first ear from e0 on, or e0 itself when the ring has
// none; null below three edges.
ContourEdge* FindEar(ContourEdge* e0, const EarIndex* index) {
    if (!e0) return nullptr;
    int32_t count = 1;
    for (ContourEdge* e = e0->next; e != e0 && count < 4; e = e->next)
        ++count;
    if (count < 3) return nullptr;
    if (count == 3) return e0;
    ContourEdge* e = e0;
    do {
        if (IsEar(e, index)) return e;
        e = e->next;
    } while (e != e0);
    return e0;
}

void FreeRing(ContourEdge* ring) {
    if (!ring) return;
    ContourEdge* e = ring->next;
    ring->next = nullptr;
    while (e) {
        ContourEdge* next = e->next;
        delete e;
        e = next;
    }
}
} // namespace

OSIErr ContourTessellator::ClipEars(MeshFace** faces) {
    ContourEdge* ring = edges_;
    edges_ = nullptr;
    EarIndex index;
    const EarIndex* indexed = index.Prepare(ring) ? &index : nullptr;
    while (ContourEdge* e = FindEar(ring, indexed)) {
        ContourEdge* e1 = e->next;
        ContourEdge* e2 = e1->next;
        MeshFace* f = FaceListAllocate(1);
        if (!f) {
            FreeRing(ring);
            return kOSIErrMemory;
        }
        f->corner[0].vertex = e->start;
        f->corner[1].vertex = e1->start;
        f->corner[2].vertex = e2->start;
        f->flags = 0;
        f->next = *faces;
        *faces = f;
        e->next = e2;
        if (indexed) index.Remove(e1->start);
        delete e1;
        ring = e;
    }
    FreeRing(ring);
    return kOSINoErr;
}

OSIErr ContourTessellator::TakeTriangles(MeshVertex** vertices, MeshFace** faces) {
    *vertices = vertices_;
    vertices_ = lastVertex_ = nullptr;
    *faces = nullptr;
    if (edges_) {
        ContourEdge* last = edges_;
        while (last->next)
            last = last->next;
        last->next = edges_;
    }
    if (OSIErr err = ClipEars(faces)) return err;
    // A flip failure leaves the ear triangles as they are.
    (void)DelaunayFlipFaces(*faces);
    return kOSINoErr;
}
