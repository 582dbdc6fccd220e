// Delaunay edge flips. A list whose faces all have three distinct corners runs on compact tables
// of its faces and vertices (the edges matched by sorting their vertex pairs), written back to
// the records at the end (the faces' ring links are not used). Other lists, lists with an edge of
// three faces, and any list when the tables cannot be had, run in the records themselves through
// temporary vertex rings, with whole passes over the list. Both give the same faces, links and
// flags.
#include "geometry/triangulate/DelaunayFlip.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "geometry/triangulate/PlanePredicates.h"
#include "platform/types/OSIBulk.h"
#include "scene/object/RecordPool.h"

namespace {
// The next and the previous corner (or edge) of a face.
constexpr int Next3(int k) {
    return k == 2 ? 0 : k + 1;
}
constexpr int Prev3(int k) {
    return k == 0 ? 2 : k - 1;
}

bool StrictlyApart(double s1, double s2) {
    return s1 != 0.0 && s2 != 0.0 && (s1 > 0.0) != (s2 > 0.0);
}

// Edge a-b shared, c and d the opposite corners: flip when c-d is strictly shorter, both
// diagonals cross strictly, and d lies inside the circle through c, a and b. The side of a and
// of b against the line c-d is the negated cross the in-circle test of (c, a, b, d) takes
// (cross(u, w) = -cross(w, u) exactly), so the two share it.
bool ShouldFlipEdge(const Point2D& c, const Point2D& a, const Point2D& d, const Point2D& b) {
    const Point2D ca = Sub2D(a, c), cb = Sub2D(b, c), cd = Sub2D(d, c);
    if (SquaredDistance2D(a, b) <= SquaredLength2D(cd)) return false;
    const double sideA = Cross2D(ca, cd), sideB = Cross2D(cb, cd);
    if (!StrictlyApart(-sideA, -sideB)) return false;
    const Point2D ab = Sub2D(b, a);
    if (!StrictlyApart(Cross2D(ab, Sub2D(c, a)), Cross2D(ab, Sub2D(d, a)))) return false;
    return InCircleFromDifferences2D(ca, cb, cd, sideA, sideB);
}

// ShouldFlipEdge for f's edge e, across to the face the link names.
template <class S, class F = typename S::Face>
bool EdgeWanted(const S& s, F f, int e, typename S::Link across) {
    const F g = s.LinkFace(across);
    return ShouldFlipEdge(s.XY(s.Corner(f, Prev3(e))), s.XY(s.Corner(f, e)),
                          s.XY(s.Corner(g, Prev3(s.LinkEdge(across)))),
                          s.XY(s.Corner(f, Next3(e))));
}

// The faces as the flips see them, in the records: corners, tagged neighbour links in the edge
// slots, edge bits in the flag word.
struct RecordFaces {
    static constexpr bool kCornersDistinct = false; // a face may repeat a corner
    using Face = MeshFace*;
    using Vertex = MeshVertex*;
    using Link = uintptr_t;
    static Link MakeLink(Face f, int edge) { return reinterpret_cast<Link>(f) | Link(edge); }
    static Face LinkFace(Link l) { return reinterpret_cast<MeshFace*>(l & ~Link(3)); }
    static int LinkEdge(Link l) { return int(l & 3); }
    static Vertex Corner(Face f, int k) { return f->corner[k].vertex; }
    static void SetCorners(Face f, Vertex a, Vertex b, Vertex c) {
        f->corner[0].vertex = a, f->corner[1].vertex = b, f->corner[2].vertex = c;
    }
    static Link GetLink(Face f, int k) { return reinterpret_cast<Link>(f->edge[k]); }
    static void SetLink(Face f, int k, Link l) { f->edge[k] = reinterpret_cast<MeshEdge*>(l); }
    static uint32_t& Flags(Face f) { return f->flags; }
    static Point2D XY(Vertex v) { return WorkingXY(v); }
    // Whether edge e, with the link `across`, wants flipping.
    bool Wanted(Face f, int e, Link across) const {
        return across && EdgeWanted(*this, f, e, across);
    }
};

// The same in tables: faces numbered from 1 in list order, vertices from 1 in order of first
// use; a link is the face number times 4 plus its edge, 0 on a border.
struct TableFace {
    uint32_t corner[3];
    uint32_t link[3];
    uint32_t flags; // the edge bits and the kTable bits below
    uint32_t unused;
};
// Bit e: on the faces as loaded, edge e wants flipping (ShouldFlipEdge from this face's side);
// bit 3 + e: that no longer stands (the face, its link on e or the face across has changed); the
// face has been flipped; the record's flag word has edge bits to clear.
constexpr uint32_t kTableWanted0 = 1, kTableWanted = 7;
constexpr uint32_t kTableStale0 = 8, kTableStale = 0x38;
constexpr uint32_t kTableFlipped = 0x40;
constexpr uint32_t kTableRecordBits = 0x80;
// A vertex's record (its working x and y are kept apart, for the tests).
struct TableVertex {
    MeshVertex* vertex;
};
struct TableFaces {
    static constexpr bool kCornersDistinct = true;
    using Face = uint32_t;
    using Vertex = uint32_t;
    using Link = uint32_t;
    TableFace* faces;
    const Point2D* xy;
    static Link MakeLink(Face f, int edge) { return f << 2 | Link(edge); }
    static Face LinkFace(Link l) { return l >> 2; }
    static int LinkEdge(Link l) { return int(l & 3); }
    Vertex Corner(Face f, int k) const { return faces[f].corner[k]; }
    // After loading, only flips change corners and links.
    void SetCorners(Face f, Vertex a, Vertex b, Vertex c) const {
        faces[f].corner[0] = a, faces[f].corner[1] = b, faces[f].corner[2] = c;
        faces[f].flags |= kTableStale | kTableFlipped;
    }
    Link GetLink(Face f, int k) const { return faces[f].link[k]; }
    void SetLink(Face f, int k, Link l) const {
        faces[f].link[k] = l;
        faces[f].flags |= kTableStale0 << k;
    }
    uint32_t& Flags(Face f) const { return faces[f].flags; }
    Point2D XY(Vertex v) const { return xy[v]; }
    // The test made on loading stands until the edge goes stale. A flip changes two faces and
    // rewrites the link of every face next to them (links always run both ways), so a face
    // across a fresh edge has not changed either.
    bool Wanted(Face f, int e, Link across) const {
        const uint32_t flags = faces[f].flags;
        if (!(flags & kTableStale0 << e)) return (flags & kTableWanted0 << e) != 0;
        return (across != 0) & EdgeWanted(*this, f, e, across); // face 0 is empty
    }
};

// The link of f's edge joining u and w, in either direction.
template <class S, class F = typename S::Face, class V = typename S::Vertex>
typename S::Link FindEdgeLink(const S& s, F f, V u, V w) {
    for (int k = 0; k < 3; ++k) {
        const V a = s.Corner(f, k);
        const V b = s.Corner(f, Next3(k));
        if ((a == u && b == w) || (a == w && b == u)) return s.GetLink(f, k);
    }
    return 0;
}

template <class S, class L = typename S::Link> void RelinkBack(S& s, L outer, L to) {
    if (outer) s.SetLink(s.LinkFace(outer), s.LinkEdge(outer), to);
}

// Replaces f's edge e, shared with the face the link names, by the other diagonal; returns that
// face.
template <class S, class F = typename S::Face>
[[gnu::noinline]] F FlipEdge(S& s, F f, int e, typename S::Link across) {
    using V = typename S::Vertex;
    const F g = s.LinkFace(across);
    const V a = s.Corner(f, e);
    const V b = s.Corner(f, Next3(e));
    const V c = s.Corner(f, Prev3(e));
    const int j = s.LinkEdge(across);
    const V d = s.Corner(g, Prev3(j));
    typename S::Link ca, bc, ad, db;
    if constexpr (S::kCornersDistinct) {
        // Each pair of corners joined by one edge: f's by the edges either side of e, and g's,
        // whose edge j joins a and b either way round, by those either side of j.
        ca = s.GetLink(f, Prev3(e)), bc = s.GetLink(f, Next3(e));
        const bool aFirst = s.Corner(g, j) == a;
        ad = s.GetLink(g, aFirst ? Prev3(j) : Next3(j));
        db = s.GetLink(g, aFirst ? Next3(j) : Prev3(j));
    } else {
        ca = FindEdgeLink(s, f, c, a), bc = FindEdgeLink(s, f, b, c);
        ad = FindEdgeLink(s, g, a, d), db = FindEdgeLink(s, g, d, b);
    }

    s.SetCorners(f, c, a, d);
    s.SetLink(f, 0, ca), s.SetLink(f, 1, ad), s.SetLink(f, 2, s.MakeLink(g, 0));
    s.SetCorners(g, c, d, b);
    s.SetLink(g, 0, s.MakeLink(f, 2)), s.SetLink(g, 1, db), s.SetLink(g, 2, bc);
    RelinkBack(s, ca, s.MakeLink(f, 0));
    RelinkBack(s, ad, s.MakeLink(f, 1));
    RelinkBack(s, db, s.MakeLink(g, 1));
    RelinkBack(s, bc, s.MakeLink(g, 2));

    s.Flags(f) = (s.Flags(f) & ~kFaceFlipEdges) | (kFaceFlipEdge0 * 3);
    s.Flags(g) = (s.Flags(g) & ~kFaceFlipEdges) | (kFaceFlipEdge0 * 6);
    return g;
}

// Returns the face across e when the edge was flipped (its edge bits are then set), else none.
template <class S, class F = typename S::Face> F FlipEdgeIfBetter(S& s, F f, int e) {
    const uint32_t bit = kFaceFlipEdge0 << e;
    if (!(s.Flags(f) & bit)) return F{};
    const typename S::Link across = s.GetLink(f, e);
    if (s.Wanted(f, e, across)) return FlipEdge(s, f, e, across);
    s.Flags(f) &= ~bit;
    return F{};
}

// Runs the three edges of f; `flipped(g)` hears of every face across a flipped edge.
template <class S, class F, class Flipped> void FlipFaceEdges(S& s, F f, Flipped&& flipped) {
#pragma GCC unroll 3
    for (int e = 0; e < 3; ++e) {
        if (const F g = FlipEdgeIfBetter(s, f, e)) flipped(g);
    }
}

// --- In the records ---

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
bool FindNeighborAcrossEdge(MeshFace* f, int k, uintptr_t* out) {
    MeshVertex* a = V(f, k);
    MeshVertex* b = V(f, Next3(k));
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
    if (found) *out = RecordFaces::MakeLink(found, EdgeInFace(found, a, b));
    return true;
}

// A link not yet found: no face address has bits 0 and 1 set without any other.
constexpr uintptr_t kLinkUnknown = 3;

bool CornersDistinct(const MeshFace* f) {
    return V(f, 0) != V(f, 1) && V(f, 1) != V(f, 2) && V(f, 2) != V(f, 0);
}

// Each edge's search also settles the other side's link when neither face repeats a vertex:
// the two are then the only faces holding the edge, each holding it once.
bool BuildEdgeAdjacency(MeshFace* list) {
    using S = RecordFaces;
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k)
            V(f, k)->scratch = 0;
    }
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            f->ring[k] = V(f, k)->scratch;
            V(f, k)->scratch = TagFace(f, k);
            S::SetLink(f, k, kLinkUnknown);
        }
    }
    for (MeshFace* f = list; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            if (S::GetLink(f, k) != kLinkUnknown) continue;
            uintptr_t l = 0;
            if (!FindNeighborAcrossEdge(f, k, &l)) return false;
            S::SetLink(f, k, l);
            if (l && CornersDistinct(f) && CornersDistinct(S::LinkFace(l)))
                S::SetLink(S::LinkFace(l), S::LinkEdge(l), S::MakeLink(f, k));
        }
    }
    return true;
}

// The flips in the records: whole passes over the list.
OSIErr FlipInRecords(MeshFace* list) {
    if (!BuildEdgeAdjacency(list)) return kErrEdgeSharedByThree;
    RecordFaces s;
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
            FlipFaceEdges(s, f, [](MeshFace*) {});
            --budget;
        }
        for (MeshFace* f = list; f && !pending; f = f->next)
            pending = (f->flags & kFaceFlipEdges) != 0;
    }
    for (MeshFace* f = list; f; f = f->next)
        f->flags &= ~kFaceFlipEdges;
    return kOSINoErr;
}

// --- In tables ---

// Positions 0 .. n-1 as a bit set with one summary bit per word, so the next member after a
// position is found without scanning long empty stretches.
class PositionSet {
public:
    // Empties the set and sizes it for positions 0 .. n-1.
    void Reset(size_t n) {
        words_.assign((n + 63) / 64, 0);
        summary_.assign((words_.size() + 63) / 64, 0);
    }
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

// The faces and vertices of a list in tables. The tables keep their memory from one list to
// the next.
class FlipTables {
    // How many faces ahead Load asks for the corners' records.
    static constexpr int kLoadAhead = 8;

public:
    // The flips on the list; false, with no face's corners, links or flags changed, when the
    // list is for the records path: a face repeats a corner, or an edge has three faces.
    // Throws std::bad_alloc (before any of those is changed).
    bool Run(MeshFace* list) {
        if (!Load(list) || !BuildAdjacency()) return false;
        RunPasses(int64_t(count_) * 30);
        Store();
        return true;
    }

    size_t Capacity() const { return faces_.size(); }

private:
    // An edge of a face as its vertex pair, lower number first.
    struct EdgePair {
        uint32_t low, high;
        uint32_t link; // face number times 4 plus edge
    };
    // The edges of one high vertex met so far, by low vertex: the high vertex of the last pair
    // met, and the link of its first edge, with kPaired added once a second has come.
    struct PairMark {
        uint32_t high, first;
    };
    static constexpr uint32_t kPaired = 0x80000000u; // above every link (faces below 2^29)

    // Room for faces 1 .. n - 1 (the face table last: its size tells the room).
    void GrowFaces(size_t n) {
        records_.resize(n);
        pairs_.resize(3 * n);
        faces_.resize(n);
    }
    // Room for vertices 1 .. n - 1 (the vertex table last).
    void GrowVertices(size_t n) {
        highCount_.resize(n);
        marks_.resize(n);
        xy_.resize(n);
        vertices_.resize(n);
    }

    // Numbers the faces and vertices; a vertex's scratch word keeps its number (whatever it held
    // before is checked against the table, so it need not be cleared). Counts the edges by their
    // higher vertex. False when a face repeats a corner or the list is too long for the links.
    bool Load(MeshFace* list) {
        if (faces_.empty()) GrowFaces(64), GrowVertices(64);
        records_[0] = nullptr;
        faces_[0] = {};
        vertices_[0] = {};
        xy_[0] = {};
        uint32_t vertexCount = 0, i = 0;
        bool distinct = true;
        // The corners' records, met in no order, are asked for from memory a few faces ahead,
        // with the face's flag word (a line of its own in the record); the faces further ahead
        // by address, so the walk ahead does not wait on each link.
        MeshFace* ahead = list;
        for (int k = 0; ahead && k < kLoadAhead; ++k)
            ahead = ahead->next;
        for (MeshFace* f = list; f; f = f->next) {
            PrefetchAhead(f);
            if (ahead) {
                __builtin_prefetch(&ahead->flags);
                for (int k = 0; k < 3; ++k) {
                    const MeshVertex* v = ahead->corner[k].vertex;
                    __builtin_prefetch(&v->scratch);
                    __builtin_prefetch(&v->work[1]);
                }
                ahead = ahead->next;
            }
            if (++i == faces_.size()) {
                if (i >= (uint32_t(1) << 29)) return false; // links must fit 32 bits
                GrowFaces(2 * size_t(i));
            }
            records_[i] = f;
            TableFace& t = faces_[i];
            for (int k = 0; k < 3; ++k) {
                MeshVertex* v = f->corner[k].vertex;
                uintptr_t n = v->scratch;
                if (n == 0 || n > vertexCount || vertices_[n].vertex != v) {
                    n = ++vertexCount;
                    if (n == vertices_.size()) GrowVertices(2 * n);
                    v->scratch = n;
                    vertices_[n] = {v};
                    xy_[n] = WorkingXY(v);
                    highCount_[n] = 0;
                    marks_[n].high = 0;
                }
                t.corner[k] = uint32_t(n);
            }
            const uint32_t c0 = t.corner[0], c1 = t.corner[1], c2 = t.corner[2];
            ++highCount_[c0 > c1 ? c0 : c1];
            ++highCount_[c1 > c2 ? c1 : c2];
            ++highCount_[c2 > c0 ? c2 : c0];
            t.flags = kFaceFlipEdges | (f->flags & kFaceFlipEdges ? kTableRecordBits : 0);
            distinct &= c0 != c1 && c1 != c2 && c2 != c0;
        }
        count_ = i;
        vertexCount_ = vertexCount;
        return distinct;
    }

    // The neighbour links: with no face repeating a corner, an edge's neighbour is the one
    // other face holding the same vertex pair. The edges are sorted by their higher vertex;
    // within each run, marks by the lower vertex pair them up. False when three faces hold a
    // pair. Then the flip test of each shared edge from both sides, on the faces as loaded.
    bool BuildAdjacency() {
        uint32_t end = 0;
        for (uint32_t v = 1; v <= vertexCount_; ++v)
            end += std::exchange(highCount_[v], end);
        for (uint32_t f = 1; f <= count_; ++f) {
            const TableFace& t = faces_[f];
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = t.corner[k], b = t.corner[Next3(k)];
                const uint32_t high = a > b ? a : b;
                pairs_[highCount_[high]++] = {a < b ? a : b, high, f << 2 | uint32_t(k)};
            }
        }
        // The first edge of a pair links to nothing until the second comes (the face 0 row
        // takes the back link meanwhile). The pairs found are kept at the front of pairs_
        // (behind the edge being read) as the link of the second edge in `low` and of the
        // first in `high`.
        EdgePair* pairs = pairs_.data();
        PairMark* marks = marks_.data();
        TableFace* faces = faces_.data();
        uint32_t three = 0, found = 0;
        for (uint32_t i = 0, edges = 3 * count_; i < edges; ++i) {
            const uint32_t low = pairs[i].low, high = pairs[i].high, link = pairs[i].link;
            PairMark& mark = marks[low];
            const uint32_t second = 0u - uint32_t(mark.high == high); // all ones or none
            const uint32_t met = mark.first & second;
            three |= met;
            const uint32_t first = met & ~kPaired;
            faces[link >> 2].link[link & 3] = first;
            faces[first >> 2].link[first & 3] = link;
            mark = {high, link ^ ((link ^ (first | kPaired)) & second)};
            pairs[found] = {link, first, 0};
            found += second & 1;
        }
        faces_[0] = {};
        if (three & kPaired) return false;
        // Whether each shared edge wants flipping from either side. Only where the other
        // diagonal is shorter (the lengths do not depend on the side) can it: those pairs are
        // kept at the front again, then tested.
        uint32_t shorter = 0;
        for (uint32_t i = 0; i < found; ++i) {
            const uint32_t l = pairs_[i].low, m = pairs_[i].high;
            const TableFace& t = faces_[l >> 2];
            const int e = int(l & 3);
            const uint32_t d = faces_[m >> 2].corner[Prev3(int(m & 3))];
            pairs_[shorter] = pairs_[i];
            shorter += SquaredDistance2D(xy_[t.corner[e]], xy_[t.corner[Next3(e)]]) >
                       SquaredDistance2D(xy_[t.corner[Prev3(e)]], xy_[d]);
        }
        for (uint32_t i = 0; i < shorter; ++i) {
            const uint32_t l = pairs_[i].low, m = pairs_[i].high;
            TableFace& t = faces_[l >> 2];
            TableFace& u = faces_[m >> 2];
            const int e = int(l & 3), j = int(m & 3);
            const Point2D& c = xy_[t.corner[Prev3(e)]];
            const Point2D& d = xy_[u.corner[Prev3(j)]];
            const bool fromT = ShouldFlipEdge(c, xy_[t.corner[e]], d, xy_[t.corner[Next3(e)]]);
            const bool fromU = ShouldFlipEdge(d, xy_[u.corner[j]], c, xy_[u.corner[Next3(j)]]);
            t.flags |= uint32_t(fromT) * kTableWanted0 << e;
            u.flags |= uint32_t(fromU) * kTableWanted0 << j;
        }
        return true;
    }

    // The passes over the list: at each face with an edge bit set, FlipFaceEdges and one off
    // the budget; then on to the next face; at the end of the list back to the first face with
    // a bit set; until no bit is left or the budget is below 0. The first pass meets every
    // face; after it the faces that have bits set are kept in position sets (this pass's still
    // ahead, and the next pass's), so a pass costs the faces it works on.
    void RunPasses(int64_t budget) {
        TableFaces s{faces_.data(), xy_.data()};
        ahead_.Reset(count_ + 1);
        next_.Reset(count_ + 1);
        for (uint32_t i = 1; i <= count_; ++i) {
            uint32_t& flags = faces_[i].flags;
            if (flags & (kTableStale | kTableWanted)) {
                FlipFaceEdges(s, i, [&](uint32_t g) {
                    if (g < i) next_.Insert(g);
                });
                if (flags & kFaceFlipEdges) next_.Insert(i);
            } else {
                flags &= ~kFaceFlipEdges; // every edge tested, none flips
            }
            if (--budget < 0) return;
        }
        size_t cursor = 0;
        for (;;) {
            size_t i = 0;
            if (!ahead_.TakeFrom(cursor, &i)) {
                if (next_.Empty()) break;
                std::swap(ahead_, next_);
                cursor = 0;
                continue;
            }
            cursor = i;
            FlipFaceEdges(s, uint32_t(i), [&](uint32_t g) {
                if (g > i)
                    ahead_.Insert(g);
                else
                    next_.Insert(g);
            });
            if (faces_[i].flags & kFaceFlipEdges) next_.Insert(i);
            if (--budget < 0) break;
        }
    }

    // Neighbour links back into the records, and the corners of flipped faces; edge bits
    // cleared where the records had any.
    void Store() const {
        for (uint32_t i = 1; i <= count_; ++i) {
            MeshFace* f = records_[i];
            const TableFace& t = faces_[i];
            for (int k = 0; k < 3; ++k) {
                const uint32_t l = t.link[k]; // 0 on a border, and face 0's record is null
                RecordFaces::SetLink(f, k, RecordFaces::MakeLink(records_[l >> 2], int(l & 3)));
            }
            if (t.flags & kTableFlipped) {
                for (int k = 0; k < 3; ++k)
                    f->corner[k].vertex = vertices_[t.corner[k]].vertex;
            }
            if (t.flags & kTableRecordBits) f->flags &= ~kFaceFlipEdges;
        }
    }

    // Every entry is written before it is read, so the tables come from bulk memory, which is not
    // cleared and faces in by huge pages: fresh pages cost more to touch than the flips on them.
    template <class T> using Table = std::vector<T, OSIBulkAllocator<T>>;
    Table<MeshFace*> records_;
    Table<TableFace> faces_;
    Table<TableVertex> vertices_;
    Table<Point2D> xy_;
    Table<uint32_t> highCount_;
    Table<PairMark> marks_;
    Table<EdgePair> pairs_;
    PositionSet ahead_, next_;
    uint32_t count_ = 0, vertexCount_ = 0;
};

// The most faces whose tables a thread keeps for the next list: fresh memory costs more to
// touch than the flips on a list of a few thousand faces.
constexpr size_t kKeptTableFaces = size_t(1) << 14;

// False when the list is for the records path.
bool FlipInTables(MeshFace* list) {
    thread_local FlipTables kept;
    bool done = false;
    try {
        done = kept.Run(list);
    } catch (const std::bad_alloc&) {
        done = false;
    }
    if (kept.Capacity() > kKeptTableFaces) kept = FlipTables();
    return done;
}
} // namespace

[[nodiscard]] OSIErr DelaunayFlipFaces(MeshFace* list) {
    if (!list) return kOSINoErr;
    if (FlipInTables(list)) return kOSINoErr;
    return FlipInRecords(list);
}
