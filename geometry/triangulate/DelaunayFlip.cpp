// Delaunay edge flips: adjacency through temporary vertex rings, then flip passes under a budget.
#include "geometry/triangulate/DelaunayFlip.h"

#include <cstddef>
#include <new>
#include <vector>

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

// The edge index in g of its edge a-b as the walk of a's ring settles it: that ring meets g's
// corners from the last to the first, and the first corner holding a with b at another gives it.
int EdgeInFace(const MeshFace* g, const MeshVertex* a, const MeshVertex* b) {
    for (int j = 2; j >= 0; --j) {
        if (V(g, j) != a) continue;
        const int e = SharedEdge(g, j, b);
        if (e >= 0) return e;
    }
    return -1;
}

// The one other face that holds edge a-b (either direction); false when two other faces hold
// it. The faces holding both ends are those in the ring of a that hold b, and equally those in
// the ring of b that hold a: the shorter ring is walked (both are stepped together until one
// ends), so a fan's hub costs no more than its spokes.
bool FindNeighborAcrossEdge(MeshFace* f, int k, Link* out) {
    MeshVertex* a = V(f, k);
    MeshVertex* b = V(f, (k + 1) % 3);
    *out = 0;
    if (a == b) return true;
    TaggedFace ha = a->scratch, hb = b->scratch;
    while (ha && hb) {
        ha = RingFace(ha)->ring[RingCorner(ha)];
        hb = RingFace(hb)->ring[RingCorner(hb)];
    }
    MeshVertex* hub = ha ? b : a; // the end whose ring is walked
    MeshVertex* other = ha ? a : b;
    MeshFace* found = nullptr;
    for (TaggedFace h = hub->scratch; h; h = RingFace(h)->ring[RingCorner(h)]) {
        MeshFace* g = RingFace(h);
        if (g == f || SharedEdge(g, RingCorner(h), other) < 0) continue;
        if (found && found != g) return false;
        found = g;
    }
    if (found) *out = MakeLink(found, EdgeInFace(found, a, b));
    return true;
}

// A link not yet found: no face address has bits 0 and 1 set without any other.
constexpr Link kLinkUnknown = 3;

bool CornersDistinct(const MeshFace* f) {
    return V(f, 0) != V(f, 1) && V(f, 1) != V(f, 2) && V(f, 2) != V(f, 0);
}

// Each edge's search also settles the other side's link when neither face repeats a vertex:
// the two are then the only faces holding the edge, each holding it once.
bool BuildEdgeAdjacency(MeshFace* list) {
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k)
            V(f, k)->scratch = 0;
    }
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            f->ring[k] = V(f, k)->scratch;
            V(f, k)->scratch = TagFace(f, k);
            SetLink(f, k, kLinkUnknown);
        }
    }
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            if (GetLink(f, k) != kLinkUnknown) continue;
            Link l = 0;
            if (!FindNeighborAcrossEdge(f, k, &l)) return false;
            SetLink(f, k, l);
            if (l && CornersDistinct(f) && CornersDistinct(LinkFace(l)))
                SetLink(LinkFace(l), LinkEdge(l), MakeLink(f, k));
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

// Returns the face across e when the edge was flipped (its edge bits are then set), else null.
MeshFace* FlipEdgeIfBetter(MeshFace* f, int e) {
    const uint32_t bit = kFaceFlipEdge0 << e;
    if (!(f->flags & bit)) return nullptr;
    const Link across = GetLink(f, e);
    if (!across) {
        f->flags &= ~bit;
        return nullptr;
    }
    MeshFace* g = LinkFace(across);
    MeshVertex* a = V(f, e);
    MeshVertex* b = V(f, (e + 1) % 3);
    MeshVertex* c = V(f, (e + 2) % 3);
    MeshVertex* d = V(g, (LinkEdge(across) + 2) % 3);
    if (!ShouldFlipEdge(c, a, d, b)) {
        f->flags &= ~bit;
        return nullptr;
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
    return g;
}

// Runs the three edges of f; `flipped(g)` hears of every face across a flipped edge.
template <class Flipped> void FlipFaceEdges(MeshFace* f, Flipped&& flipped) {
    for (int e = 0; e < 3; ++e) {
        if (MeshFace* g = FlipEdgeIfBetter(f, e)) flipped(g);
    }
}

// Positions 0 .. n-1 as a bit set with one summary bit per word, so the next member after a
// position is found without scanning long empty stretches.
class PositionSet {
public:
    explicit PositionSet(size_t n)
        : words_((n + 63) / 64, 0), summary_((words_.size() + 63) / 64, 0) {}
    void Insert(size_t i) {
        words_[i / 64] |= uint64_t(1) << (i % 64);
        summary_[i / 4096] |= uint64_t(1) << (i / 64 % 64);
    }
    // Removes and returns the smallest member at or after `from`; false when there is none.
    bool TakeFrom(size_t from, size_t* out) {
        size_t w = from / 64;
        if (w >= words_.size()) return false;
        uint64_t bits = words_[w] & (~uint64_t(0) << (from % 64));
        if (!bits) {
            // The next non-empty word after w, through the summary.
            size_t s = (w + 1) / 64;
            if (s >= summary_.size()) return false;
            uint64_t sb =
                (w + 1) % 64 ? summary_[s] & (~uint64_t(0) << ((w + 1) % 64)) : summary_[s];
            while (!sb) {
                if (++s >= summary_.size()) return false;
                sb = summary_[s];
            }
            w = s * 64 + size_t(__builtin_ctzll(sb));
            bits = words_[w];
        }
        const int bit = __builtin_ctzll(bits);
        words_[w] &= ~(uint64_t(1) << bit);
        const size_t i = w * 64 + size_t(bit);
        if (!words_[w]) summary_[w / 64] &= ~(uint64_t(1) << (w % 64));
        *out = i;
        return true;
    }
    bool Empty() const {
        for (uint64_t s : summary_)
            if (s) return false;
        return true;
    }

private:
    std::vector<uint64_t> words_, summary_;
};

// The passes over the list: at each face with an edge bit set, FlipFaceEdges and one off the
// budget; then on to the next face; at the end of the list back to the first face with a bit
// set; until no bit is left or the budget is below 0. The faces that have bits set are kept in
// position sets (this pass's still ahead, and the next pass's), so a pass costs the faces it
// works on rather than the whole list. Each face's list position lives in its corner-0 ring
// link meanwhile, which is restored afterwards. False when the sets cannot be allocated.
bool RunPassesIndexed(MeshFace* list, size_t count, int64_t budget) {
    try {
        std::vector<MeshFace*> faces;
        std::vector<TaggedFace> savedRing;
        faces.reserve(count);
        savedRing.reserve(count);
        for (MeshFace* f = list; f; f = f->next) {
            faces.push_back(f);
            savedRing.push_back(f->ring[0]);
        }
        PositionSet ahead(faces.size()), next(faces.size());
        for (size_t i = 0; i < faces.size(); ++i) {
            faces[i]->ring[0] = TaggedFace(i);
            ahead.Insert(i);
        }
        size_t cursor = 0;
        for (;;) {
            size_t i = 0;
            if (!ahead.TakeFrom(cursor, &i)) {
                if (next.Empty()) break;
                std::swap(ahead, next);
                cursor = 0;
                continue;
            }
            cursor = i;
            MeshFace* f = faces[i];
            FlipFaceEdges(f, [&](MeshFace* g) {
                const size_t at = size_t(g->ring[0]);
                if (at > i)
                    ahead.Insert(at);
                else
                    next.Insert(at);
            });
            if (f->flags & kFaceFlipEdges) next.Insert(i);
            if (--budget < 0) break;
        }
        for (size_t i = 0; i < faces.size(); ++i)
            faces[i]->ring[0] = savedRing[i];
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
} // namespace

[[nodiscard]] OSIErr DelaunayFlipFaces(MeshFace* list) {
    if (!BuildEdgeAdjacency(list)) return kErrEdgeSharedByThree;
    int64_t budget = 0;
    size_t count = 0;
    for (MeshFace* f = list; f; f = f->next) {
        f->flags |= kFaceFlipEdges;
        budget += 30;
        ++count;
    }
    bool pending = list != nullptr;
    if (pending && RunPassesIndexed(list, count, budget)) pending = false;
    while (pending && budget >= 0) {
        pending = false;
        for (MeshFace* f = list; f && budget >= 0; f = f->next) {
            if (!(f->flags & kFaceFlipEdges)) continue;
            FlipFaceEdges(f, [](MeshFace*) {});
            --budget;
        }
        for (MeshFace* f = list; f && !pending; f = f->next)
            pending = (f->flags & kFaceFlipEdges) != 0;
    }
    for (MeshFace* f = list; f; f = f->next)
        f->flags &= ~kFaceFlipEdges;
    return kOSINoErr;
}
