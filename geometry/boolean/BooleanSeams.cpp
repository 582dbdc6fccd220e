// Seam repair of the assembled result: coincident seam vertices of different pieces are linked
// into weld rings (circular lists through the scratch word), each pair of matching seam edges is
// stitched with faces of zero area, the gaps left around seam vertices are closed with fans of
// zero-area faces, and partner vertices are moved exactly onto each other. Vertices are never
// merged, so each side of a seam keeps its own attributes.
#include <algorithm>
#include <vector>

#include "geometry/boolean/BooleanGrid.h"
#include "geometry/boolean/BooleanMath.h"
#include "geometry/boolean/BooleanStages.h"
#include "scene/object/Object.h"

namespace {
constexpr double kWeld = 5e-10; // squared distance, compared strictly

MeshVertex* RingNext(const MeshVertex* v) {
    return reinterpret_cast<MeshVertex*>(v->scratch);
}
void SetRingNext(MeshVertex* v, MeshVertex* next) {
    v->scratch = reinterpret_cast<uintptr_t>(next);
}
bool Alone(const MeshVertex* v) {
    return RingNext(v) == v;
}
// Puts w into v's ring right after v.
void JoinRing(MeshVertex* v, MeshVertex* w) {
    SetRingNext(w, RingNext(v));
    SetRingNext(v, w);
}
void CopyPosition(MeshVertex* to, const MeshVertex* from) {
    for (int i = 0; i < 3; ++i)
        to->work[i] = from->work[i];
}

bool HasCutMark(const MeshFace* f, int k) {
    return f->flags & (kBoolCutMark0 << k);
}

double SegmentDistance2(const D3& p, const D3& a, const D3& b) {
    const D3 ab = b - a;
    const double len2 = Length2(ab);
    if (len2 <= 1e-30) return Length2(p - a);
    const double s = Dot(p - a, ab) / len2;
    if (s < 0.0) return Length2(p - a);
    if (s <= 1.0) return Length2((1.0 - s) * a + s * b - p);
    return Length2(p - b);
}

void SnapSeamVertexToEdge(Object* result, MeshVertex* v) {
    double best = kWeld;
    MeshVertex *ea = nullptr, *eb = nullptr;
    const D3 p = At(v);
    for (const MeshFace* f = result->faces; f; f = f->next) {
        if (f->corner[0].vertex->shade == v->shade) continue;
        for (int k = 0; k < 3; ++k) {
            if (!HasCutMark(f, k)) continue;
            MeshVertex* a = f->corner[k].vertex;
            MeshVertex* b = f->corner[(k + 1) % 3].vertex;
            const double d = SegmentDistance2(p, At(a), At(b));
            if (d < best) {
                best = d;
                ea = a;
                eb = b;
            }
        }
    }
    if (!ea) return;
    MeshVertex* end = Length2(p - At(eb)) < Length2(p - At(ea)) ? eb : ea;
    JoinRing(end, v);
}

void WeldIfClose(MeshVertex* v, MeshVertex* w) {
    if (Alone(w) && w->shade != v->shade && Length2(At(w) - At(v)) < kWeld) JoinRing(v, w);
}

// Every seam vertex still alone, in order, takes into its ring the later ones of other pieces
// still alone and closer than the weld distance, in order: the pairs of the rule, found through
// a grid. False, with nothing changed, when a position is too far out for the grid.
bool WeldSeamVerticesByGrid(const std::vector<MeshVertex*>& seam) {
    BooleanGrid<MeshVertex> grid(kWeld);
    std::vector<BooleanCell> cells(seam.size());
    for (size_t i = 0; i < seam.size(); ++i) {
        if (!grid.CellOf(seam[i]->work, &cells[i])) return false;
    }
    for (size_t i = 0; i < seam.size(); ++i)
        grid.Add(cells[i], i, seam[i]);
    std::vector<size_t> later;
    for (size_t i = 0; i < seam.size(); ++i) {
        if (!Alone(seam[i])) continue;
        later.clear();
        grid.ForNeighbours(cells[i], [&](size_t j, MeshVertex*) {
            if (j > i) later.push_back(j);
        });
        std::sort(later.begin(), later.end());
        for (size_t j : later)
            WeldIfClose(seam[i], seam[j]);
    }
    return true;
}

void WeldSeamVertices(Object* result) {
    for (MeshVertex* v = result->vertices; v; v = v->next)
        SetRingNext(v, nullptr);
    for (MeshFace* f = result->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            // Corner k starts edge k and ends edge k + 2.
            if (HasCutMark(f, k) || HasCutMark(f, (k + 2) % 3))
                SetRingNext(f->corner[k].vertex, f->corner[k].vertex);
        }
    }
    std::vector<MeshVertex*> seam;
    for (MeshVertex* v = result->vertices; v; v = v->next) {
        if (RingNext(v)) seam.push_back(v);
    }
    if (!WeldSeamVerticesByGrid(seam)) {
        for (size_t i = 0; i < seam.size(); ++i) {
            MeshVertex* v = seam[i];
            if (!Alone(v)) continue;
            for (size_t j = i + 1; j < seam.size(); ++j)
                WeldIfClose(v, seam[j]);
        }
    }
    for (MeshVertex* v : seam) {
        if (Alone(v)) SnapSeamVertexToEdge(result, v);
    }
}

bool IsInWeldRing(const MeshVertex* x, const MeshVertex* y) {
    for (const MeshVertex* m = RingNext(x); m && m != x; m = RingNext(m)) {
        if (m == y) return true;
    }
    return false;
}

OSIErr AddSeamFace(Object* result, MeshVertex* p, MeshVertex* q, MeshVertex* r, uint32_t flags) {
    MeshFace* f = result->AddFaces(1);
    if (!f) return kOSIErrMemory;
    f->corner[0].vertex = p;
    f->corner[1].vertex = q;
    f->corner[2].vertex = r;
    f->flags = flags;
    return kOSINoErr;
}

void ClearSeamMark(MeshFace* f, const MeshVertex* a, const MeshVertex* b) {
    for (int k = 0; k < 3; ++k) {
        const MeshVertex* p = f->corner[k].vertex;
        const MeshVertex* q = f->corner[(k + 1) % 3].vertex;
        if ((p == a && q == b) || (p == b && q == a)) {
            f->flags &= ~(kBoolCutMark0 << k);
            return;
        }
    }
}

// A member of a's ring, from another piece, whose ring also holds b.
MeshVertex* FindSeamPartner(MeshVertex* a, MeshVertex* b) {
    for (MeshVertex* m = RingNext(a); m && m != a; m = RingNext(m)) {
        if (m->shade != a->shade && IsInWeldRing(m, b)) return m;
    }
    return nullptr;
}

// The seam edge d-m of another piece arriving at a's partner m and starting at b's partner d.
bool FindOppositeSeamEdge(MeshVertex* a, MeshVertex* b, MeshFace** face, MeshVertex** m,
                          MeshVertex** d) {
    for (MeshVertex* x = RingNext(a); x && x != a; x = RingNext(x)) {
        if (x->shade == a->shade) continue;
        for (TaggedFace h = x->firstFace; h;) {
            MeshFace* g = RingFace(h);
            const int k = RingCorner(h);
            h = g->ring[k];
            // The seam edge arriving at corner k is edge k + 2, from corner k + 2.
            const int arriving = (k + 2) % 3;
            if (!HasCutMark(g, arriving)) continue;
            MeshVertex* from = g->corner[arriving].vertex;
            if (IsInWeldRing(from, b)) {
                *face = g;
                *m = x;
                *d = from;
                return true;
            }
        }
    }
    return false;
}

OSIErr SewSeamEdge(Object* result, MeshFace* f, MeshVertex* a, MeshVertex* b) {
    if (MeshVertex* m = FindSeamPartner(a, b)) {
        if (OSIErr err = AddSeamFace(result, b, a, m, kBoolOpenEdges)) return err;
        ClearSeamMark(f, a, b);
        CopyPosition(m, a);
        return kOSINoErr;
    }
    MeshFace* g = nullptr;
    MeshVertex *m = nullptr, *d = nullptr;
    if (!FindOppositeSeamEdge(a, b, &g, &m, &d)) return kOSINoErr;
    if (OSIErr err = AddSeamFace(result, b, a, m, kBoolOpenEdges)) return err;
    if (OSIErr err = AddSeamFace(result, m, d, b, kBoolOpenEdges)) return err;
    ClearSeamMark(f, a, b);
    ClearSeamMark(g, m, d);
    CopyPosition(m, a);
    CopyPosition(d, b);
    return kOSINoErr;
}

OSIErr SewSeams(Object* result) {
    for (MeshFace* f = result->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            if (!HasCutMark(f, k)) continue;
            if (OSIErr err =
                    SewSeamEdge(result, f, f->corner[k].vertex, f->corner[(k + 1) % 3].vertex))
                return err;
        }
    }
    return kOSINoErr;
}

// The vertex across the open seam edge arriving at v in one of its faces (the edge then closed),
// other than `excluded`; null when none is left.
MeshVertex* NextOpenSeamNeighbor(MeshVertex* v, const MeshVertex* excluded) {
    for (TaggedFace h = v->firstFace; h;) {
        MeshFace* g = RingFace(h);
        const int k = RingCorner(h);
        h = g->ring[k];
        const int arriving = (k + 2) % 3;
        MeshVertex* candidate = g->corner[arriving].vertex;
        const uint32_t open = kBoolOpenEdge0 << arriving;
        if (candidate == excluded || !(g->flags & open)) continue;
        g->flags &= ~open;
        return candidate;
    }
    return nullptr;
}

OSIErr FanOpenSeamChain(Object* result, MeshVertex* v) {
    MeshVertex* cur = NextOpenSeamNeighbor(v, nullptr);
    if (!cur) return kOSINoErr;
    MeshVertex* prev = v;
    for (;;) {
        MeshVertex* next = NextOpenSeamNeighbor(cur, prev);
        if (!next) return kOSINoErr;
        prev = cur;
        if (cur == v || next == v) return kOSINoErr;
        if (OSIErr err = AddSeamFace(result, v, cur, next, 0)) return err;
        CopyPosition(cur, v);
        CopyPosition(next, v);
        cur = next;
    }
}

OSIErr CloseOpenSeams(Object* result) {
    result->LinkVertexFaceRings();
    for (MeshVertex* v = result->vertices; v; v = v->next)
        v->scratch = 0;
    for (MeshFace* f = result->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t open = kBoolOpenEdge0 << k;
            if (!(f->flags & open)) continue;
            int j = 0;
            if (f->NeighborAcrossEdge(k, &j)) {
                f->flags &= ~open;
            } else {
                f->corner[k].vertex->scratch = 1;
                f->corner[(k + 1) % 3].vertex->scratch = 1;
            }
        }
    }
    for (MeshVertex* v = result->vertices; v; v = v->next) {
        if (v->scratch) {
            if (OSIErr err = FanOpenSeamChain(result, v)) return err;
        }
    }
    return kOSINoErr;
}
} // namespace

OSIErr RepairSeams(Object* result) {
    WeldSeamVertices(result);
    if (OSIErr err = SewSeams(result)) return err;
    return CloseOpenSeams(result);
}
