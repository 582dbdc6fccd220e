// The end of stage 1 of the Boolean engine: duplicate records of one place merged pair by pair in
// list order, then coincident points given one representative. Both rules compare every point
// with every later one; here only the pairs that can do more than swap sides are visited.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/boolean/BooleanGrid.h"
#include "geometry/boolean/BooleanMath.h"
#include "geometry/boolean/BooleanStages.h"

namespace {
constexpr double kCoincident = 5e-10; // squared distance of points given one representative

// The vertex or edge a side stands on, or null inside a face (two points inside faces never
// count as the same element).
const void* SideElement(const SurfaceLocation& s) {
    return s.kind == SurfaceLocation::kVertex || s.kind == SurfaceLocation::kEdge ? s.element
                                                                                  : nullptr;
}

bool HasElement(const IntersectionPoint* p, const void* e) {
    return SideElement(p->side[0]) == e || SideElement(p->side[1]) == e;
}

// Counts of the points still alive over list positions (a Fenwick tree).
class AliveCounts {
public:
    explicit AliveCounts(size_t n) : tree_(n + 1, 0) {
        for (size_t i = 1; i <= n; ++i) {
            tree_[i] += 1;
            const size_t up = i + (i & (~i + 1));
            if (up <= n) tree_[up] += tree_[i];
        }
    }
    void Remove(size_t at) {
        for (size_t i = at + 1; i < tree_.size(); i += i & (~i + 1))
            --tree_[i];
    }
    // Alive points at positions first..last-1.
    int64_t Between(size_t first, size_t last) const { return Prefix(last) - Prefix(first); }

private:
    int64_t Prefix(size_t n) const {
        int64_t s = 0;
        for (size_t i = n; i > 0; i -= i & (~i + 1))
            s += tree_[i];
        return s;
    }
    std::vector<int64_t> tree_;
};

// The merge loop over a list in positions, with the points of every vertex and edge by position.
class PairMerger {
public:
    explicit PairMerger(PointList* points) {
        for (IntersectionPoint* p = points->Head(); p; p = p->Next())
            list_.push_back(p);
        for (size_t i = 0; i < list_.size(); ++i)
            Index(i);
        alive_ = std::make_unique<AliveCounts>(list_.size());
    }

    void Run() {
        for (size_t i = 0; i < list_.size(); ++i) {
            if (!list_[i]->IsDeleted()) MergeLater(i);
        }
    }

private:
    void Index(size_t i) {
        for (const SurfaceLocation& s : list_[i]->side) {
            if (const void* e = SideElement(s)) {
                std::vector<uint32_t>& at = byElement_[e];
                if (at.empty() || at.back() < i) {
                    at.push_back(uint32_t(i));
                } else {
                    const auto pos = std::lower_bound(at.begin(), at.end(), uint32_t(i));
                    if (pos == at.end() || *pos != i) at.insert(pos, uint32_t(i));
                }
            }
        }
    }

    // The first living point after `after` that shares a vertex or an edge with p, or none.
    size_t NextSharing(const IntersectionPoint* p, size_t after) const {
        size_t best = list_.size();
        for (const SurfaceLocation& s : p->side) {
            const void* e = SideElement(s);
            if (!e) continue;
            const auto found = byElement_.find(e);
            if (found == byElement_.end()) continue;
            const std::vector<uint32_t>& at = found->second;
            for (auto k = std::upper_bound(at.begin(), at.end(), uint32_t(after));
                 k != at.end() && *k < best; ++k) {
                const IntersectionPoint* q = list_[*k];
                if (!q->IsDeleted() && HasElement(q, e)) {
                    best = *k;
                    break;
                }
            }
        }
        return best;
    }

    // P against every later living point, in order. A pair that shares no vertex or edge cannot
    // merge, and its four attempts leave only P's sides swapped; those swaps are made by parity.
    void MergeLater(size_t i) {
        IntersectionPoint* p = list_[i];
        size_t at = i;
        for (;;) {
            const size_t j = NextSharing(p, at);
            if (alive_->Between(at + 1, j) & 1) p->SwapSides();
            if (j == list_.size()) return;
            IntersectionPoint* q = list_[j];
            MergePointPair(p, q);
            if (q->IsDeleted()) alive_->Remove(j);
            if (p->IsDeleted()) {
                alive_->Remove(i);
                Index(j); // q may have taken p's second side
                return;
            }
            at = j;
        }
    }

    std::vector<IntersectionPoint*> list_;
    std::unordered_map<const void*, std::vector<uint32_t>> byElement_;
    std::unique_ptr<AliveCounts> alive_;
};

void AssignRepresentativesByPairs(PointList* points) {
    for (IntersectionPoint* p = points->Head(); p; p = p->Next()) {
        if (p->representative != p) continue;
        const D3 at = At(p->vertex.work);
        for (IntersectionPoint* q = p->Next(); q; q = q->Next()) {
            if (q->representative == q && Length2(At(q->vertex.work) - at) <= kCoincident)
                q->representative = p;
        }
    }
}
} // namespace

bool MergeIfSameFirstSide(IntersectionPoint* x, IntersectionPoint* y) {
    if (!x->side[0].IsSameElement(y->side[0])) return false;
    if (x->side[1].LiesOn(y->side[1])) {
        y->Delete();
        return true;
    }
    if (y->side[1].LiesOn(x->side[1])) {
        x->side[1] = y->side[1];
        y->Delete();
        return true;
    }
    return false;
}

void MergePointPair(IntersectionPoint* p, IntersectionPoint* q) {
    auto both = [p, q] { return MergeIfSameFirstSide(p, q) || MergeIfSameFirstSide(q, p); };
    if (both()) return;
    q->SwapSides();
    if (both()) return;
    p->SwapSides();
    if (both()) return;
    q->SwapSides();
    both();
}

void MergeDuplicatePoints(PointList* points) {
    PairMerger(points).Run();
    points->DropDeleted();
}

// Each point in order takes as representative the earliest earlier representative within the
// coincidence distance, which is the point the pairwise rule gives it.
void AssignRepresentatives(PointList* points) {
    BooleanGrid<IntersectionPoint> grid(kCoincident);
    BooleanCell c;
    for (IntersectionPoint* p = points->Head(); p; p = p->Next()) {
        if (!grid.CellOf(p->vertex.work, &c)) {
            AssignRepresentativesByPairs(points); // far out or not finite
            return;
        }
    }
    size_t made = 0; // representatives so far, numbered in list order
    for (IntersectionPoint* q = points->Head(); q; q = q->Next()) {
        (void)grid.CellOf(q->vertex.work, &c);
        const D3 at = At(q->vertex.work);
        IntersectionPoint* rep = nullptr;
        size_t repOrder = 0;
        grid.ForNeighbours(c, [&](size_t order, IntersectionPoint* p) {
            if ((!rep || order < repOrder) && Length2(at - At(p->vertex.work)) <= kCoincident) {
                rep = p;
                repOrder = order;
            }
        });
        q->representative = rep ? rep : q;
        if (!rep) grid.Add(c, made++, q);
    }
}
