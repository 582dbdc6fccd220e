// Contour tessellator: cutting one bridged ring into triangles by ear clipping. A long ring's
// vertex places sit in a box tree, so the test of a corner reads the places near its triangle
// rather than the whole ring, and the corners found to be no ear are remembered with what makes
// them so, so that the search for the next ear passes over them until that changes. The ears
// found are the same as the walk round the ring finds.
#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "geometry/triangulate/ContourEarIndex.h"
#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/DelaunayFlip.h"
#include "geometry/triangulate/PlanePredicates.h"

namespace {
bool SamePlace(const MeshVertex* p, const MeshVertex* q) {
    return p->work[0] == q->work[0] && p->work[1] == q->work[1];
}

bool IsReflex(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c) {
    const Point2D pa = WorkingXY(a), pb = WorkingXY(b), pc = WorkingXY(c);
    return Cross2D(Sub2D(pb, pa), Sub2D(pc, pa)) < 0.0;
}

// The corner at b of a, b, c is convex or straight and no other ring vertex lies in or on its
// triangle (a vertex at a corner's very place is skipped: bridge ends occur twice).
bool IsEar(const ContourEdge* e) {
    const MeshVertex* a = e->start;
    const MeshVertex* b = e->next->start;
    const MeshVertex* c = e->next->next->start;
    if (IsReflex(a, b, c)) return false;
    const Point2D pa = WorkingXY(a), pb = WorkingXY(b), pc = WorkingXY(c);
    for (const ContourEdge* o = e->next->next->next; o != e; o = o->next) {
        const MeshVertex* p = o->start;
        if (SamePlace(p, a) || SamePlace(p, b) || SamePlace(p, c)) continue;
        if (InEarCorner(pa, pb, pc, WorkingXY(p))) return false;
    }
    return true;
}

int32_t CountUpTo4(const ContourEdge* e0) {
    int32_t count = 1;
    for (const ContourEdge* e = e0->next; e != e0 && count < 4; e = e->next)
        ++count;
    return count;
}

// The edge whose corner is cut next: the first ear from e0 on, or e0 itself when the ring has
// none; null below three edges.
ContourEdge* FindEar(ContourEdge* e0) {
    if (!e0) return nullptr;
    const int32_t count = CountUpTo4(e0);
    if (count < 3) return nullptr;
    if (count == 3) return e0;
    ContourEdge* e = e0;
    do {
        if (IsEar(e)) return e;
        e = e->next;
    } while (e != e0);
    return e0;
}

// The corner of e cut off as a face at the head of the list; e then leads to the edge after
// next. False when the face cannot be had.
bool CutCorner(ContourEdge* e, MeshFace** faces) {
    ContourEdge* e1 = e->next;
    ContourEdge* e2 = e1->next;
    MeshFace* f = FaceListAllocate(1);
    if (!f) return false;
    f->corner[0].vertex = e->start;
    f->corner[1].vertex = e1->start;
    f->corner[2].vertex = e2->start;
    f->flags = 0;
    f->next = *faces;
    *faces = f;
    e->next = e2;
    delete e1;
    return true;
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

// A set of numbers 0..n-1 with the first member from a number on in about log64(n) steps: a
// bit per number, and above it a bit per word of the level below, set while that word is.
class NumberSet {
public:
    void Fill(int32_t n) {
        size_t bits = size_t(n);
        do {
            const size_t words = (bits + 63) / 64;
            levels_.emplace_back(words, ~uint64_t(0));
            if (bits % 64) levels_.back().back() = (uint64_t(1) << (bits % 64)) - 1;
            bits = words;
        } while (bits > 1);
    }
    void Insert(int32_t i) {
        for (std::vector<uint64_t>& level : levels_) {
            uint64_t& word = level[size_t(i) / 64];
            const bool wasEmpty = word == 0;
            word |= uint64_t(1) << (i % 64);
            if (!wasEmpty) return;
            i /= 64;
        }
    }
    void Erase(int32_t i) {
        for (std::vector<uint64_t>& level : levels_) {
            uint64_t& word = level[size_t(i) / 64];
            word &= ~(uint64_t(1) << (i % 64));
            if (word != 0) return;
            i /= 64;
        }
    }
    // The first member at or after i, else -1.
    int32_t NextFrom(int32_t i) const {
        size_t level = 0, at = size_t(i);
        for (;; ++level) {
            if (level == levels_.size() || at / 64 >= levels_[level].size()) return -1;
            const uint64_t bits = levels_[level][at / 64] & (~uint64_t(0) << (at % 64));
            if (bits) {
                at = at / 64 * 64 + size_t(std::countr_zero(bits));
                break;
            }
            at = at / 64 + 1;
        }
        while (level-- > 0)
            at = at * 64 + size_t(std::countr_zero(levels_[level][at]));
        return int32_t(at);
    }

private:
    std::vector<std::vector<uint64_t>> levels_;
};

// Ear clipping of a long ring through the index. The edges are numbered in ring order from the
// first; cutting only removes edges, so ring order stays number order. A corner is a candidate
// until its test fails; then it is no ear while its three vertices stay (a reflex corner) or,
// besides, while the place found in its triangle stays on the ring. Cutting a corner changes
// the corners of the edge cut from and of the one before it; a place leaving the ring frees the
// corners it blocked. The search tests the candidates alone, in ring order from the given edge,
// so it finds what the walk finds.
class EarCutter {
public:
    // Throws std::bad_alloc when memory runs out.
    EarCutter(ContourEdge* ring, ContourEarIndex* index) : index_(index) {
        for (ContourEdge* e = ring;;) {
            edges_.push_back(e);
            if ((e = e->next) == ring) break;
        }
        const int32_t n = int32_t(edges_.size());
        next_.resize(size_t(n)), previous_.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            next_[size_t(i)] = i + 1 < n ? i + 1 : 0;
            previous_[size_t(i)] = i > 0 ? i - 1 : n - 1;
        }
        candidates_.Fill(n);
        stamp_.assign(size_t(n), 0);
        blocked_.assign(size_t(index->Places()), -1);
        left_ = n;
    }

    // Cuts ears from the ring's first edge on until fewer than three edges are left, and gives
    // back the edge the ring is left at. When memory runs out (*noFace when it was a face's) the
    // ring is whole from that edge and the faces cut so far are listed.
    ContourEdge* CutAll(MeshFace** faces, bool* noFace) {
        int32_t ring = 0;
        try {
            for (;;) {
                ring_ = ring;
                const int32_t e = FindEar(ring);
                if (e < 0) break;
                const int32_t e1 = next_[size_t(e)];
                const MeshVertex* gone = edges_[size_t(e1)]->start;
                if (!CutCorner(edges_[size_t(e)], faces)) {
                    *noFace = true;
                    break;
                }
                const int32_t e2 = next_[size_t(e1)];
                next_[size_t(e)] = e2, previous_[size_t(e2)] = e;
                --left_;
                ++stamp_[size_t(e1)];
                candidates_.Erase(e1);
                Changed(e);
                Changed(previous_[size_t(e)]);
                const int32_t place = index_->Remove(gone);
                if (place >= 0) Free(place);
                ring = e;
            }
        } catch (const std::bad_alloc&) {
        }
        return edges_[size_t(ring_)];
    }

private:
    struct Block {
        int32_t corner;
        uint32_t stamp;
        int32_t next;
    };

    int32_t FindEar(int32_t from) {
        if (left_ < 3) return -1;
        if (left_ == 3) return from;
        for (int32_t e = candidates_.NextFrom(from); e >= 0 || (e = candidates_.NextFrom(0)) >= 0;
             e = candidates_.NextFrom(e)) {
            const MeshVertex* a = edges_[size_t(e)]->start;
            const int32_t e1 = next_[size_t(e)];
            const MeshVertex* b = edges_[size_t(e1)]->start;
            const MeshVertex* c = edges_[size_t(next_[size_t(e1)])]->start;
            int32_t place = -1;
            if (!IsReflex(a, b, c) && (place = index_->FindInCorner(a, b, c)) < 0) return e;
            candidates_.Erase(e);
            if (place >= 0) {
                blocks_.push_back({e, ++stamp_[size_t(e)], blocked_[size_t(place)]});
                blocked_[size_t(place)] = int32_t(blocks_.size() - 1);
            }
        }
        return from;
    }

    // The corner of e is to be tested again; its blocks lapse.
    void Changed(int32_t e) {
        ++stamp_[size_t(e)];
        candidates_.Insert(e);
    }

    // The place has left the ring: the corners it still blocks are to be tested again.
    void Free(int32_t place) {
        for (int32_t k = blocked_[size_t(place)]; k >= 0; k = blocks_[size_t(k)].next) {
            const Block& b = blocks_[size_t(k)];
            if (stamp_[size_t(b.corner)] == b.stamp) Changed(b.corner);
        }
        blocked_[size_t(place)] = -1;
    }

    ContourEarIndex* index_;
    std::vector<ContourEdge*> edges_;
    std::vector<int32_t> next_, previous_;
    NumberSet candidates_;
    std::vector<uint32_t> stamp_;  // of each corner's test; a block of an older one has lapsed
    std::vector<Block> blocks_;    // chained from each place
    std::vector<int32_t> blocked_; // each place's last block
    int32_t left_ = 0;
    int32_t ring_ = 0;
};
} // namespace

OSIErr ContourTessellator::ClipEars(MeshFace** faces) {
    ContourEdge* ring = edges_;
    edges_ = nullptr;
    ContourEarIndex index;
    if (index.Prepare(ring)) {
        // Without the memory for the cutter's tables the walk goes on from where it stopped.
        bool noFace = false;
        try {
            EarCutter cutter(ring, &index);
            ring = cutter.CutAll(faces, &noFace);
        } catch (const std::bad_alloc&) { // the tables: the ring is untouched
        }
        if (noFace) {
            FreeRing(ring);
            return kOSIErrMemory;
        }
    }
    while (ContourEdge* e = FindEar(ring)) {
        if (!CutCorner(e, faces)) {
            FreeRing(ring);
            return kOSIErrMemory;
        }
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
