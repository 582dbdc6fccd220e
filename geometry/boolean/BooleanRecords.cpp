// Locations on a mesh and their comparisons, intersection points on a face, and the owned point
// and piece lists.
#include "geometry/boolean/BooleanRecords.h"

#include <algorithm>
#include <utility>

#include "geometry/mesh/Mesh.h"

void SurfaceLocation::SetAtVertex(MeshVertex* v) {
    kind = kVertex;
    element = v;
    s = t = 0.0;
}

void SurfaceLocation::SetInFace(MeshFace* f, double u, double v) {
    kind = kFace;
    element = f;
    s = u;
    t = v;
}

// A start other than the edge's first vertex is taken to be its other end, and the parameter is
// turned round: 0.25 from that end is stored as 0.75.
void SurfaceLocation::SetOnEdge(MeshEdge* edge, double param, const MeshVertex* start) {
    kind = kEdge;
    element = edge;
    param = std::clamp(param, 0.0, 1.0);
    s = edge->a == start ? param : 1.0 - param;
    t = 0.0;
}

// The visitor cannot stop the walk, so a vertex's whole ring is run through even after a match. A
// deleted location visits nothing and gives false.
bool SurfaceLocation::IsIncidentTo(const MeshFace* face) const {
    bool found = false;
    ForEachIncidentFace([&](const MeshFace* f) { found = found || f == face; });
    return found;
}

bool SurfaceLocation::IsSameElement(const SurfaceLocation& b) const {
    if (kind == kVertex) return b.kind == kVertex && element == b.element;
    if (kind == kEdge) return b.kind == kEdge && element == b.element;
    return false;
}

bool SurfaceLocation::LiesOn(const SurfaceLocation& b) const {
    // Kinds rise as dimension falls (face 0, edge 1, vertex 2), so a lower kind can't lie on a
    // higher one.
    if (kind < b.kind) return false;
    // Unlike in IsSameElement, two points inside the same face do match here.
    if (kind == b.kind) return element == b.element;
    bool all = true;
    b.ForEachIncidentFace([&](const MeshFace* f) { all = all && IsIncidentTo(f); });
    return all;
}

bool SurfaceLocation::SharesFace(const SurfaceLocation& b) const {
    bool shared = false;
    ForEachIncidentFace([&](const MeshFace* f) { shared = shared || b.IsIncidentTo(f); });
    return shared;
}

// Edge k runs from corner k to corner k + 1, but the edge record may run either way, so s is
// flipped where needed. Edge 0 has v = 0, edge 1 has u + v = 1 and edge 2 has u = 0. On edge 2 v
// falls from 1 to 0: s = 0.25 counted from corner 2 gives v = 0.75. On false, u and v are not
// written.
bool SurfaceLocation::GetFaceCoordinates(const MeshFace* face, double* u, double* v) const {
    switch (kind) {
    case kFace:
        if (Face() != face) return false;
        *u = s;
        *v = t;
        return true;
    case kEdge: {
        const MeshEdge* e = Edge();
        if (face->edge[0] == e) {
            *u = e->a == face->corner[0].vertex ? s : 1.0 - s;
            *v = 0.0;
        } else if (face->edge[1] == e) {
            *v = e->a == face->corner[1].vertex ? s : 1.0 - s;
            *u = 1.0 - *v;
        } else if (face->edge[2] == e) {
            *v = e->a == face->corner[2].vertex ? 1.0 - s : s;
            *u = 0.0;
        } else {
            return false;
        }
        return true;
    }
    case kVertex:
        if (face->corner[0].vertex == element) {
            *u = 0.0, *v = 0.0;
        } else if (face->corner[1].vertex == element) {
            *u = 1.0, *v = 0.0;
        } else if (face->corner[2].vertex == element) {
            *u = 0.0, *v = 1.0;
        } else {
            return false;
        }
        return true;
    default:
        return false;
    }
}

void IntersectionPoint::SwapSides() {
    std::swap(side[0], side[1]);
}

namespace {
// One byte of a colour word blended over the three corners with weights summing to 256.
uint32_t BlendByte(const uint32_t c[3], const int64_t w[3], int shift) {
    int64_t sum = 0;
    for (int k = 0; k < 3; ++k)
        sum += int64_t((c[k] >> shift) & 0xFFu) * w[k];
    // The shift divides by the weight sum: bytes 255, 0, 0 with weights 128, 64, 64 give 32640 >>
    // 8 = 127. The clamp keeps a result outside the byte from spilling into its neighbours.
    return uint32_t(std::clamp<int64_t>(sum >> 8, 0, 255)) << shift;
}
} // namespace

// Side 0 is tried first, so a point with both sides on the face keeps their order. On failure the
// representative is not written, but the sides stay exchanged.
bool IntersectionPoint::LocateOnFace(const MeshFace* face) {
    double u = 0.0, v = 0.0;
    if (!side[0].GetFaceCoordinates(face, &u, &v)) {
        SwapSides();
        if (!side[0].GetFaceCoordinates(face, &u, &v)) return false;
    }
    const MeshVertex* p0 = face->corner[0].vertex;
    const MeshVertex* p1 = face->corner[1].vertex;
    const MeshVertex* p2 = face->corner[2].vertex;
    MeshVertex* r = Rep();
    const double w0 = 1.0 - u - v;
    for (int i = 0; i < 3; ++i)
        r->work[i] = w0 * p0->work[i] + u * p1->work[i] + v * p2->work[i];
    r->u = float(w0 * p0->u + u * p1->u + v * p2->u);
    r->v = float(w0 * p0->v + u * p1->v + v * p2->v);
    const int64_t wu = int64_t(256.0 * u), wv = int64_t(256.0 * v);
    // Corner 0 takes what truncation leaves, so the sum stays 256 and a uniform colour comes
    // through unchanged: u = 0.3, v = 0.5 give 52, 76, 128.
    const int64_t w[3] = {256 - wu - wv, wu, wv};
    const uint32_t c[3] = {p0->colour, p1->colour, p2->colour};
    r->colour = BlendByte(c, w, 24) | BlendByte(c, w, 16) | BlendByte(c, w, 8) | BlendByte(c, w, 0);
    return true;
}

// Reads side 0 only, so LocateOnFace must first have put this face's side there.
bool IntersectionPoint::GetEdgeParameter(const MeshVertex* a, const MeshVertex* b,
                                         double* s) const {
    if (side[0].kind != SurfaceLocation::kEdge) return false;
    const MeshEdge* e = side[0].Edge();
    if (e->a == a && e->b == b) {
        *s = side[0].s;
    } else if (e->a == b && e->b == a) {
        *s = 1.0 - side[0].s;
    } else {
        return false;
    }
    return true;
}

MeshVertex* IntersectionPoint::SegmentEnd() const {
    return side[0].kind == SurfaceLocation::kVertex ? side[0].Vertex() : Rep();
}

bool IntersectionPoint::GetSegment(const IntersectionPoint* p, const IntersectionPoint* q,
                                   MeshVertex** a, MeshVertex** b) {
    if (!p->side[1].SharesFace(q->side[1])) return false;
    *a = p->SegmentEnd();
    *b = q->SegmentEnd();
    return true;
}

// The list is threaded through the vertex's own next pointer, which Next casts back to the point;
// this relies on vertex being the first member.
IntersectionPoint* PointList::Prepend() {
    auto* p = new IntersectionPoint;
    p->vertex.next = head_ ? &head_->vertex : nullptr;
    head_ = p;
    return p;
}

// Survivors keep their order. A dropped point's vertex is freed with it, so no survivor may still
// use it as representative.
void PointList::DropDeleted() {
    IntersectionPoint* kept = nullptr;
    IntersectionPoint* tail = nullptr;
    for (IntersectionPoint* p = head_; p;) {
        IntersectionPoint* next = p->Next();
        if (p->IsDeleted()) {
            delete p;
        } else {
            // Cuts the old link, so the last point kept ends the list.
            p->vertex.next = nullptr;
            if (tail)
                tail->vertex.next = &p->vertex;
            else
                kept = p;
            tail = p;
        }
        p = next;
    }
    head_ = kept;
}

void PointList::Free() {
    while (head_) {
        IntersectionPoint* next = head_->Next();
        delete head_;
        head_ = next;
    }
}

int32_t PointList::Count() const {
    int32_t n = 0;
    for (const IntersectionPoint* p = head_; p; p = p->Next())
        ++n;
    return n;
}

// Whoever takes a mesh out of a node must null the node's pointer, or it is deleted here too.
void PieceList::Free() {
    while (head_) {
        MeshPieceNode* next = head_->next;
        delete head_->mesh;
        delete head_;
        head_ = next;
    }
}
