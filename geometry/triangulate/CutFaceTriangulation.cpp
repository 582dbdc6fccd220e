// Cut-face triangulation: projection, the boundary, and the insertion of interior points.
#include "geometry/triangulate/CutFaceTriangulation.h"

#include <cstddef>

#include "geometry/triangulate/DelaunayFlip.h"
#include "geometry/triangulate/PlanePredicates.h"
#include "geometry/triangulate/PolygonTriangulator.h"
#include "platform/types/OSICreate.h"

namespace {
// The reach is therefore 1e-5 in working units: a gap of 1e-6 squares to 1e-12 and snaps, one of
// 1e-4 squares to 1e-8 and does not.
constexpr double kSnap = 1e-10; // squared

// Per-vertex marker in the scratch word while projecting and restoring: 0 untouched, 1 done.
template <class F>
void OncePerVertex(const std::vector<MeshVertex*>& a, const std::vector<MeshVertex*>& b, F apply) {
    // Both sets are cleared before the first call, because a vertex may be listed twice and
    // because the flips leave their own values in the scratch words between projecting and
    // restoring.
    for (MeshVertex* v : a)
        v->scratch = 0;
    for (MeshVertex* v : b)
        v->scratch = 0;
    for (const auto* set : {&a, &b}) {
        for (MeshVertex* v : *set) {
            if (v->scratch) continue;
            apply(v);
            v->scratch = 1;
        }
    }
}
} // namespace

CutFaceTriangulation* CutFaceTriangulation::Create(int32_t n, int32_t m, int32_t k) {
    return OSICreate<CutFaceTriangulation>(n, m, k);
}

// A negative count gives an empty array. The vertex pointers start out null and must be set before
// Triangulate, which dereferences them.
CutFaceTriangulation::CutFaceTriangulation(int32_t n, int32_t m, int32_t k)
    : boundary(size_t(n > 0 ? n : 0)), interior(size_t(m > 0 ? m : 0)),
      segments(size_t(k > 0 ? k : 0)) {}

CutFaceTriangulation::~CutFaceTriangulation() {
    delete rightCavity_;
    delete leftCavity_;
    VertexListFree(&newVertices_);
}

MeshVertex* CutFaceTriangulation::TakeNewVertices() {
    MeshVertex* v = newVertices_;
    // Ownership passes to the caller: with the head cleared the destructor no longer frees these
    // vertices, and a second call returns null.
    newVertices_ = nullptr;
    return v;
}

int32_t CutFaceTriangulation::ProjectToDominantPlane() {
    const size_t n = boundary.size();
    if (n < 3) return 0;
    // Newell's sum over the boundary edges: the normal's length is twice the enclosed area and its
    // sign follows the winding. The square (0,0), (1,0), (1,1), (0,1) at z = 0 gives nz = 0 + 0 +
    // 2 + 0 = 2.
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double* p = boundary[i]->work;
        const double* q = boundary[(i + 1) % n]->work;
        nz += (p[0] - q[0]) * (p[1] + q[1]);
        ny += (p[0] + q[0]) * (p[2] - q[2]);
        nx += (p[1] + q[1]) * (q[2] - p[2]);
    }
    const int32_t mode = DominantPlaneMode(nx, ny, nz);
    OncePerVertex(boundary, interior, [mode](MeshVertex* v) { ProjectVertexToPlane(v, mode); });
    return mode;
}

void CutFaceTriangulation::RestoreFromDominantPlane(int32_t mode) {
    OncePerVertex(boundary, interior, [mode](MeshVertex* v) { RestoreVertexFromPlane(v, mode); });
    // Crossing vertices were interpolated from projected coordinates and are in neither array, so
    // they need their own pass.
    for (MeshVertex* v = newVertices_; v; v = v->next)
        RestoreVertexFromPlane(v, mode);
}

OSIErr CutFaceTriangulation::Triangulate(MeshFace** out) {
    const int32_t mode = ProjectToDominantPlane();
    const OSIErr err = TriangulatePlanar(out);
    // Runs after a failure too, so that the borrowed vertices get their coordinates back.
    RestoreFromDominantPlane(mode);
    VertexListFromDouble(newVertices_);
    return err;
}

OSIErr CutFaceTriangulation::TriangulatePlanar(MeshFace** list) {
    {
        PolygonTriangulator outline;
        for (MeshVertex* v : boundary)
            outline.AddVertex(v);
        if (OSIErr err = outline.TriangulatePlanar(list)) return err;
    }
    OSIErr err = DelaunayFlipFaces(*list);
    if (!err && !interior.empty()) {
        for (size_t i = 0; i < interior.size() && !err; ++i)
            err = InsertPoint(list, interior[i]);
        if (!err) err = DelaunayFlipFaces(*list);
    }
    // The flips over the whole list must be finished by now: their test does not look at cut marks
    // and could flip a forced edge away.
    for (size_t i = 0; i < segments.size() && !err; ++i)
        err = InsertSegment(list, segments[i].start, segments[i].end, 0);
    if (err) {
        FaceListFree(list);
        VertexListFree(&newVertices_);
    }
    return err;
}

void CutFaceTriangulation::SnapSegmentEnds(MeshVertex* from, MeshVertex* to) {
    for (CutSegment& s : segments) {
        // When both ends snap to one corner, start equals end and InsertSegment returns at once
        // without marking an edge.
        if (s.start == from) s.start = to;
        if (s.end == from) s.end = to;
    }
}

// Snapped to a corner within the tolerance, else splitting the nearest inner edge within it,
// else splitting the face that holds it by the half-open rule.
OSIErr CutFaceTriangulation::InsertPoint(MeshFace** list, MeshVertex* p) {
    const Point2D q = WorkingXY(p);
    MeshVertex* corner = nullptr;
    double best = kSnap;
    for (MeshFace* f = *list; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            const double d = SquaredDistance2D(WorkingXY(f->corner[k].vertex), q);
            if (d <= best) best = d, corner = f->corner[k].vertex;
        }
    }
    if (corner) {
        SnapSegmentEnds(p, corner);
        return kOSINoErr;
    }

    MeshFace* onEdge = nullptr;
    int edge = 0;
    best = kSnap;
    for (MeshFace* f = *list; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            const double d = SegmentDistanceSquared2D(WorkingXY(f->corner[k].vertex),
                                                      WorkingXY(f->corner[(k + 1) % 3].vertex), q);
            if (d <= best) best = d, onEdge = f, edge = k;
        }
    }
    if (onEdge) {
        MeshVertex* a = onEdge->corner[edge].vertex;
        MeshVertex* b = onEdge->corner[(edge + 1) % 3].vertex;
        MeshVertex* c = onEdge->corner[(edge + 2) % 3].vertex;
        MeshVertex* d = nullptr;
        // A border edge has no second face and stays whole; p then goes to the face search below.
        if (MeshFace* other = FindFaceWithEdge(*list, onEdge, a, b, &d)) {
            // The two faces on a-b become four around p, with the winding kept: p-b-c and p-c-a
            // replace a-b-c, while p-a-d and p-d-b replace the neighbour. Two records are added
            // and two reused.
            if (OSIErr err = AddFace(list, p, d, b)) return err;
            if (OSIErr err = AddFace(list, p, b, c)) return err;
            onEdge->corner[0].vertex = p, onEdge->corner[1].vertex = c;
            onEdge->corner[2].vertex = a;
            other->corner[0].vertex = p, other->corner[1].vertex = a, other->corner[2].vertex = d;
            return kOSINoErr;
        }
    }

    for (MeshFace* f = *list; f; f = f->next) {
        MeshVertex* v0 = f->corner[0].vertex;
        MeshVertex* v1 = f->corner[1].vertex;
        MeshVertex* v2 = f->corner[2].vertex;
        if (!PointInTriangleHalfOpen(WorkingXY(v0), WorkingXY(v1), WorkingXY(v2), q)) continue;
        // One face becomes three in the same winding: p-v0-v1 and p-v1-v2 are new, and f is reused
        // for p-v2-v0.
        if (OSIErr err = AddFace(list, p, v0, v1)) return err;
        if (OSIErr err = AddFace(list, p, v1, v2)) return err;
        f->corner[0].vertex = p, f->corner[1].vertex = v2, f->corner[2].vertex = v0;
        return kOSINoErr;
    }
    return kErrPointInNoFace;
}
