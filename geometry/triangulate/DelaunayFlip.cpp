// Delaunay edge flips: adjacency through temporary vertex rings, then flip passes under a budget.
#include "geometry/triangulate/DelaunayFlip.h"

#include "geometry/triangulate/PlanePredicates.h"

namespace {
using Link = uintptr_t;

Link MakeLink(MeshFace* f, int edge) {
    return reinterpret_cast<Link>(f) | Link(edge);
}
MeshFace* LinkFace(Link l) {
    return reinterpret_cast<MeshFace*>(l & ~Link(3));
}
int LinkEdge(Link l) {
    return int(l & 3);
}
Link GetLink(const MeshFace* f, int k) {
    return reinterpret_cast<Link>(f->edge[k]);
}
void SetLink(MeshFace* f, int k, Link l) {
    f->edge[k] = reinterpret_cast<MeshEdge*>(l);
}
MeshVertex* V(const MeshFace* f, int k) {
    return f->corner[k].vertex;
}

// The shared edge's index in g when a is corner j of g and b another corner; -1 when b is not.
int SharedEdge(const MeshFace* g, int j, const MeshVertex* b) {
    switch (j) {
    case 0:
        return V(g, 1) == b ? 0 : V(g, 2) == b ? 2 : -1;
    case 1:
        return V(g, 0) == b ? 0 : V(g, 2) == b ? 1 : -1;
    default:
        return V(g, 0) == b ? 2 : V(g, 1) == b ? 1 : -1;
    }
}

// The one other face that holds edge a-b (either direction), through the ring of a; false when
// two other faces hold it.
bool FindNeighborAcrossEdge(MeshFace* f, int k, Link* out) {
    MeshVertex* a = V(f, k);
    MeshVertex* b = V(f, (k + 1) % 3);
    *out = 0;
    if (a == b) return true;
    for (TaggedFace h = a->scratch; h; h = RingFace(h)->ring[RingCorner(h)]) {
        MeshFace* g = RingFace(h);
        if (g == f) continue;
        const int e = SharedEdge(g, RingCorner(h), b);
        if (e < 0) continue;
        if (*out && LinkFace(*out) != g) return false;
        if (!*out) *out = MakeLink(g, e);
    }
    return true;
}

bool BuildEdgeAdjacency(MeshFace* list) {
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k)
            V(f, k)->scratch = 0;
    }
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            f->ring[k] = V(f, k)->scratch;
            V(f, k)->scratch = TagFace(f, k);
        }
    }
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            Link l = 0;
            if (!FindNeighborAcrossEdge(f, k, &l)) return false;
            SetLink(f, k, l);
        }
    }
    return true;
}

// The link of f's edge joining u and w, in either direction.
Link FindEdgeLink(const MeshFace* f, const MeshVertex* u, const MeshVertex* w) {
    for (int k = 0; k < 3; ++k) {
        const MeshVertex* a = V(f, k);
        const MeshVertex* b = V(f, (k + 1) % 3);
        if ((a == u && b == w) || (a == w && b == u)) return GetLink(f, k);
    }
    return 0;
}

void RelinkBack(Link outer, Link to) {
    if (outer) SetLink(LinkFace(outer), LinkEdge(outer), to);
}

bool StrictlyApart(double s1, double s2) {
    return s1 != 0.0 && s2 != 0.0 && (s1 > 0.0) != (s2 > 0.0);
}

// Edge a-b shared, c and d the opposite corners: flip when c-d is strictly shorter, both
// diagonals cross strictly, and d lies inside the circle through c, a and b.
bool ShouldFlipEdge(const MeshVertex* cv, const MeshVertex* av, const MeshVertex* dv,
                    const MeshVertex* bv) {
    const Point2D a = WorkingXY(av), b = WorkingXY(bv), c = WorkingXY(cv), d = WorkingXY(dv);
    if (SquaredDistance2D(a, b) <= SquaredDistance2D(c, d)) return false;
    const Point2D cd = Sub2D(d, c), ab = Sub2D(b, a);
    if (!StrictlyApart(Cross2D(cd, Sub2D(a, c)), Cross2D(cd, Sub2D(b, c)))) return false;
    if (!StrictlyApart(Cross2D(ab, Sub2D(c, a)), Cross2D(ab, Sub2D(d, a)))) return false;
    return InCircle2D(c, a, b, d);
}

void FlipEdgeIfBetter(MeshFace* f, int e) {
    const uint32_t bit = kFaceFlipEdge0 << e;
    if (!(f->flags & bit)) return;
    const Link across = GetLink(f, e);
    if (!across) {
        f->flags &= ~bit;
        return;
    }
    MeshFace* g = LinkFace(across);
    MeshVertex* a = V(f, e);
    MeshVertex* b = V(f, (e + 1) % 3);
    MeshVertex* c = V(f, (e + 2) % 3);
    MeshVertex* d = V(g, (LinkEdge(across) + 2) % 3);
    if (!ShouldFlipEdge(c, a, d, b)) {
        f->flags &= ~bit;
        return;
    }
    const Link ca = FindEdgeLink(f, c, a), bc = FindEdgeLink(f, b, c);
    const Link ad = FindEdgeLink(g, a, d), db = FindEdgeLink(g, d, b);

    f->corner[0].vertex = c, f->corner[1].vertex = a, f->corner[2].vertex = d;
    SetLink(f, 0, ca), SetLink(f, 1, ad), SetLink(f, 2, MakeLink(g, 0));
    g->corner[0].vertex = c, g->corner[1].vertex = d, g->corner[2].vertex = b;
    SetLink(g, 0, MakeLink(f, 2)), SetLink(g, 1, db), SetLink(g, 2, bc);
    RelinkBack(ca, MakeLink(f, 0));
    RelinkBack(ad, MakeLink(f, 1));
    RelinkBack(db, MakeLink(g, 1));
    RelinkBack(bc, MakeLink(g, 2));

    f->flags = (f->flags & ~kFaceFlipEdges) | (kFaceFlipEdge0 * 3);
    g->flags = (g->flags & ~kFaceFlipEdges) | (kFaceFlipEdge0 * 6);
}

void FlipFaceEdges(MeshFace* f) {
    for (int e = 0; e < 3; ++e)
        FlipEdgeIfBetter(f, e);
}
} // namespace

[[nodiscard]] OSIErr DelaunayFlipFaces(MeshFace* list) {
    if (!BuildEdgeAdjacency(list)) return kErrEdgeSharedByThree;
    int64_t budget = 0;
    for (MeshFace* f = list; f; f = f->next) {
        f->flags |= kFaceFlipEdges;
        budget += 30;
    }
    bool pending = list != nullptr;
    while (pending && budget >= 0) {
        pending = false;
        for (MeshFace* f = list; f && budget >= 0; f = f->next) {
            if (!(f->flags & kFaceFlipEdges)) continue;
            FlipFaceEdges(f);
            --budget;
        }
        for (MeshFace* f = list; f && !pending; f = f->next)
            pending = (f->flags & kFaceFlipEdges) != 0;
    }
    for (MeshFace* f = list; f; f = f->next)
        f->flags &= ~kFaceFlipEdges;
    return kOSINoErr;
}
