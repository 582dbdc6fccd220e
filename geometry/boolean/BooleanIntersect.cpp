// Stage 1 of the Boolean engine: every edge of one mesh against the faces of the other found
// through the face tree, hits snapped to corners and sides within a squared distance of 1e-10;
// the merges of duplicates and the representatives follow in BooleanMerge.cpp.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "geometry/boolean/BooleanMath.h"
#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/triangulate/PlanePredicates.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/Object.h"

namespace {
constexpr double kSnap = 1e-10; // squared distance of a hit to a vertex or side
constexpr double kDegenerateFace = 1e-60;
// Sine of the angle below which an edge counts as parallel to a face's plane.
constexpr double kParallel = 1e-5;

// The two coordinates kept when projecting along the dominant axis of n.
void ProjectionAxes(const D3& n, int* i, int* j) {
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int drop;
    if (ax <= ay)
        drop = az < ay ? 1 : 2;
    else
        drop = az < ax ? 0 : 2;
    *i = drop == 0 ? 1 : 0;
    *j = drop == 2 ? 1 : 2;
}

Point2D Planar(const D3& p, int i, int j) {
    const double c[3] = {p.x, p.y, p.z};
    return {c[i], c[j]};
}

uint32_t MixColour(uint32_t a, uint32_t b, double t) {
    double w = std::trunc(256.0 * t);
    if (!(w >= 0.0)) w = 0.0;
    if (w > 256.0) w = 256.0;
    const uint32_t k = uint32_t(w), r = 256u - k;
    const uint32_t rb = (((b & 0x00FF00FFu) * k + (a & 0x00FF00FFu) * r) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((b & 0x0000FF00u) * k + (a & 0x0000FF00u) * r) >> 8) & 0x0000FF00u;
    return (a & 0xFF000000u) | rb | g;
}
} // namespace

bool EdgeTriangleParameters(const MeshEdge* edge, const MeshFace* face, double* t, double* u,
                            double* v) {
    const D3 a = At(edge->a), b = At(edge->b);
    const D3 p0 = At(face->corner[0].vertex);
    const D3 e1 = At(face->corner[1].vertex) - p0, e2 = At(face->corner[2].vertex) - p0;
    const D3 d = a - b, n = Cross(e1, e2);
    const double nn = Dot(n, n);
    if (nn < kDegenerateFace) return false;
    // Scale-free: the sine of the angle between the edge and the plane.
    const double nd = Dot(n, d);
    if (std::fabs(nd) < kParallel * std::sqrt(nn * Dot(d, d))) return false;
    const D3 w = a - p0;
    const double det = nd;
    if (det == 0.0) return false;
    *t = Dot(w, n) / det;
    *u = Dot(d, Cross(w, e2)) / det;
    *v = Dot(d, Cross(e1, w)) / det;
    // Symmetric about the edge (a hit just beyond either end may still snap onto that end).
    if (*u < -1.0 || *t < -1.0 || *t > 2.0 || *v < -1.0 || *u + *v > 2.0) return false;
    return true;
}

int32_t ClassifyEdgeTriangleHit(const MeshEdge* edge, const MeshFace* face, double u, double v,
                                double t) {
    const D3 a = At(edge->a), b = At(edge->b);
    const D3 p = (1.0 - t) * a + t * b;
    int32_t edgePart;
    if (Length2(p - a) <= kSnap)
        edgePart = 0x00;
    else if (Length2(p - b) <= kSnap)
        edgePart = 0x10;
    else if (t < 0.0 || t > 1.0)
        return -1;
    else
        edgePart = 0x20;
    const D3 p0 = At(face->corner[0].vertex), p1 = At(face->corner[1].vertex),
             p2 = At(face->corner[2].vertex);
    const D3 q = (1.0 - u - v) * p0 + u * p1 + v * p2;
    int i = 0, j = 1;
    ProjectionAxes(Cross(p1 - p0, p2 - p0), &i, &j);
    const Point2D q2 = Planar(q, i, j), c0 = Planar(p0, i, j), c1 = Planar(p1, i, j),
                  c2 = Planar(p2, i, j);
    int32_t facePart;
    if (SquaredDistance2D(q2, c0) <= kSnap)
        facePart = 0;
    else if (SquaredDistance2D(q2, c1) <= kSnap)
        facePart = 1;
    else if (SquaredDistance2D(q2, c2) <= kSnap)
        facePart = 2;
    else if (IsNearSegment2D(c0, c1, q2, kSnap))
        facePart = 3;
    else if (IsNearSegment2D(c1, c2, q2, kSnap))
        facePart = 4;
    else if (IsNearSegment2D(c2, c0, q2, kSnap))
        facePart = 5;
    else if (u < 0.0 || v < 0.0 || u + v > 1.0)
        return -1;
    else
        facePart = 6;
    return edgePart + facePart;
}

namespace {
// A crossing of an edge with a face, before it becomes a point.
struct EdgeHit {
    MeshEdge* edge;
    MeshFace* face;
    double t, u, v;
    int32_t code;
};

bool TestEdgeWithFace(MeshEdge* edge, MeshFace* face, EdgeHit* hit) {
    double t = 0.0, u = 0.0, v = 0.0;
    if (!EdgeTriangleParameters(edge, face, &t, &u, &v)) return false;
    const int32_t code = ClassifyEdgeTriangleHit(edge, face, u, v, t);
    if (code < 0) return false;
    *hit = {edge, face, t, u, v, code};
    return true;
}

// The point of a hit at the head of the list; throws std::bad_alloc.
void AddHitPoint(PointList* points, const EdgeHit& hit) {
    IntersectionPoint* p = points->Prepend();
    MeshEdge* edge = hit.edge;
    MeshFace* face = hit.face;
    const double t = hit.t, u = hit.u, v = hit.v;
    const int32_t code = hit.code;
    const MeshVertex* a = edge->a;
    const MeshVertex* b = edge->b;
    for (int i = 0; i < 3; ++i)
        p->vertex.work[i] = t * b->work[i] + (1.0 - t) * a->work[i];
    p->vertex.colour = MixColour(a->colour, b->colour, t);
    p->vertex.u = float((1.0 - t) * a->u + t * b->u);
    p->vertex.v = float((1.0 - t) * a->v + t * b->v);
    switch (code & 0xF0) {
    case 0x00:
        p->side[0].SetAtVertex(edge->a);
        break;
    case 0x10:
        p->side[0].SetAtVertex(edge->b);
        break;
    default:
        p->side[0].kind = SurfaceLocation::kEdge;
        p->side[0].element = edge;
        p->side[0].s = t;
        break;
    }
    switch (code & 0x0F) {
    case 0:
    case 1:
    case 2:
        p->side[1].SetAtVertex(face->corner[code & 0x0F].vertex);
        break;
    case 3:
        p->side[1].SetOnEdge(face->edge[0], u, face->corner[0].vertex);
        break;
    case 4:
        p->side[1].SetOnEdge(face->edge[1], v, face->corner[1].vertex);
        break;
    case 5:
        p->side[1].SetOnEdge(face->edge[2], 1.0 - v, face->corner[2].vertex);
        break;
    default:
        p->side[1].SetInFace(face, u, v);
        break;
    }
}

// The faces of the tree whose boxes overlap the edge's, in walk order, to visit(face).
template <class Visit> void ForEachFaceNearEdge(Object* mesh, const MeshEdge* e, Visit&& visit) {
    OSIDoubleBox3 box;
    box.Set({e->a->work[0], e->a->work[1], e->a->work[2]},
            {e->a->work[0], e->a->work[1], e->a->work[2]});
    box.Extend({e->b->work[0], e->b->work[1], e->b->work[2]});
    BoxTreeWalkFaces(
        mesh->FaceTree(), [&](const BoxTree& node) { return node.doubleBox.Overlaps(box); }, visit);
}

// Edges tested by one thread at a time when a long edge list is shared out.
constexpr int64_t kEdgesPerRange = 2048;

// The hits of a long edge list found over threads, range by range, then made points in the
// order of the edges and of each edge's walk, as one thread would; false, with no point made,
// when memory for the ranges runs out.
bool IntersectEdgesInRanges(PointList* points, Object* mesh, MeshEdge* edges) {
    std::vector<MeshEdge*> table;
    if (!ListTable(edges, &table)) return false;
    const int64_t n = int64_t(table.size());
    const int64_t ranges = (n + kEdgesPerRange - 1) / kEdgesPerRange;
    std::vector<std::vector<EdgeHit>> hits;
    try {
        hits.resize(size_t(ranges));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::atomic<bool> failed{false};
    MeshEdge* const* at = table.data();
    std::vector<EdgeHit>* out = hits.data();
    OSIParallelFor(ranges, 1, [&](int64_t begin, int64_t end) {
        for (int64_t r = begin; r < end; ++r) {
            try {
                for (int64_t i = r * kEdgesPerRange; i < std::min(n, (r + 1) * kEdgesPerRange);
                     ++i) {
                    MeshEdge* e = at[i];
                    ForEachFaceNearEdge(mesh, e, [&](MeshFace* f) {
                        EdgeHit hit;
                        if (TestEdgeWithFace(e, f, &hit)) out[r].push_back(hit);
                    });
                }
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    });
    if (failed) return false;
    for (const std::vector<EdgeHit>& range : hits) {
        for (const EdgeHit& hit : range)
            AddHitPoint(points, hit);
    }
    return true;
}
} // namespace

OSIErr IntersectEdgeWithFace(PointList* points, MeshEdge* edge, MeshFace* face) {
    EdgeHit hit;
    if (TestEdgeWithFace(edge, face, &hit)) AddHitPoint(points, hit);
    return kOSINoErr;
}

OSIErr IntersectEdgesWithFaces(PointList* points, Object* mesh, MeshEdge* edges) {
    if (ListLongerThan(edges, 2 * kEdgesPerRange) && IntersectEdgesInRanges(points, mesh, edges))
        return kOSINoErr;
    OSIErr err = kOSINoErr;
    for (MeshEdge* e = edges; e && !err; e = e->next) {
        ForEachFaceNearEdge(mesh, e, [&](MeshFace* f) {
            if (!err) err = IntersectEdgeWithFace(points, e, f);
        });
    }
    return err;
}

OSIErr FindIntersectionPoints(Object* first, Object* second, PointList* points) {
    points->Free();
    OSIErr err = IntersectEdgesWithFaces(points, first, second->edges);
    if (!err) err = IntersectEdgesWithFaces(points, second, first->edges);
    if (err) {
        points->Free();
        return err;
    }
    MergeDuplicatePoints(points);
    AssignRepresentatives(points);
    return kOSINoErr;
}
