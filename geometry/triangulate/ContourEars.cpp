// Contour tessellator: cutting one bridged ring into triangles by ear clipping.
#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/DelaunayFlip.h"
#include "geometry/triangulate/PlanePredicates.h"

namespace {
bool SamePlace(const MeshVertex* p, const MeshVertex* q) {
    return p->work[0] == q->work[0] && p->work[1] == q->work[1];
}

// The corner at b of a, b, c is convex or straight and no other ring vertex lies in or on its
// triangle (a vertex at a corner's very place is skipped: bridge ends occur twice).
bool IsEar(const ContourEdge* e) {
    const MeshVertex* a = e->start;
    const MeshVertex* b = e->next->start;
    const MeshVertex* c = e->next->next->start;
    const Point2D pa = WorkingXY(a), pb = WorkingXY(b), pc = WorkingXY(c);
    if (Cross2D(Sub2D(pb, pa), Sub2D(pc, pa)) < 0.0) return false;
    for (const ContourEdge* o = e->next->next->next; o != e; o = o->next) {
        const MeshVertex* p = o->start;
        if (SamePlace(p, a) || SamePlace(p, b) || SamePlace(p, c)) continue;
        const Point2D pp = WorkingXY(p);
        if (IsNearSegment2D(pa, pb, pp, 1e-10) || IsNearSegment2D(pb, pc, pp, 1e-10) ||
            IsNearSegment2D(pc, pa, pp, 1e-10) || PointInTriangleClosed(pa, pb, pc, pp))
            return false;
    }
    return true;
}

// The edge whose corner is cut next: the first ear from e0 on, or e0 itself when the ring has
// none; null below three edges.
ContourEdge* FindEar(ContourEdge* e0) {
    if (!e0) return nullptr;
    int32_t count = 1;
    for (ContourEdge* e = e0->next; e != e0 && count < 4; e = e->next)
        ++count;
    if (count < 3) return nullptr;
    if (count == 3) return e0;
    ContourEdge* e = e0;
    do {
        if (IsEar(e)) return e;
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
    while (ContourEdge* e = FindEar(ring)) {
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
