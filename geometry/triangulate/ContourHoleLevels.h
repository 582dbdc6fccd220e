// Contour tessellator: the crossings of edges with a level and the sorted crossings kept for
// the levels many contours tested against one outline lie on.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/SortedRuns.h"

namespace contour_crossings {
// Where the edge meets the level y when it spans it (half open: low y <= y < high y), else NaN.
inline double Crossing(const ContourEdge* e, double y) {
    const MeshVertex* low = e->start;
    const MeshVertex* high = e->end;
    if (high->work[1] < low->work[1]) std::swap(low, high);
    const double yl = low->work[1], yh = high->work[1];
    if (!(yl <= y && y < yh)) return NAN;
    const double xl = low->work[0], xh = high->work[0];
    return xl + (xh - xl) * (y - yl) / (yh - yl);
}

// Whether an odd number of the edges cross the level y right of x.
inline bool OddRight(const ContourEdge* edges, double x, double y) {
    bool odd = false;
    for (const ContourEdge* e = edges; e; e = e->next) {
        if (Crossing(e, y) > x) odd = !odd;
    }
    return odd;
}
} // namespace contour_crossings

// The crossings of an outline and the holes it has taken with the levels that contours tested
// against it lie on, each level's kept sorted from its second test on: a contour on a kept level
// is tested by counting the crossings right of its first point, what Contains counts. A level
// takes in the crossings of each hole taken after it, but only as many as its tests pay for: a
// level whose tests stop coming is let go (and kept again after two more). Without the memory
// for them the levels are dropped and every test counts the edges.
class ContourTessellator::HoleSearch::Levels {
public:
    // search: the contours' widened boxes and packed edges, by their order, and the count of
    // tests on each level, all 0, which are 0 again once the levels are gone.
    Levels(HoleSearch& search, bool on) : search_(search), on_(on) {}
    ~Levels() {
        for (const int32_t level : search_.levelsTested_)
            search_.levelTests_[size_t(level)] = 0;
        search_.levelsTested_.clear();
    }
    Levels(const Levels&) = delete;
    Levels& operator=(const Levels&) = delete;

    // Contour k, of first point (x, y).
    bool Holds(int32_t k, double x, double y) {
        if (on_ && !kept_.empty()) {
            const auto kept = kept_.find(y);
            if (kept != kept_.end()) {
                Level& level = kept->second;
                level.credit += kCreditPerTest;
                bool odd = false;
                level.ForEachRun([&](const double* begin, const double* end) {
                    odd ^= (end - std::upper_bound(begin, end, x)) % 2 != 0;
                });
                return odd;
            }
        }
        const bool inside = Counted(x, y);
        if (on_) {
            try {
                const int32_t level = search_.levelOf_[size_t(k)];
                int32_t& tests = search_.levelTests_[size_t(level)];
                if (tests == 0) search_.levelsTested_.push_back(level);
                if (++tests == 2) Keep(y, level);
            } catch (const std::bad_alloc&) {
                Drop();
            }
        }
        return inside;
    }

    // Whether the level y is kept and gives every point from x0 to x1 on it one even count.
    bool EvenOver(double y, double x0, double x1) const {
        if (!on_ || kept_.empty()) return false;
        const auto kept = kept_.find(y);
        if (kept == kept_.end()) return false;
        bool between = false, odd = false;
        kept->second.ForEachRun([&](const double* begin, const double* end) {
            const double* from = std::upper_bound(begin, end, x0);
            between |= from != std::upper_bound(from, end, x1);
            odd ^= (end - from) % 2 != 0;
        });
        return !between && !odd;
    }

    // The hole the outline has just taken.
    void Add(const ContourTessellator* hole) {
        if (!on_ || kept_.empty()) return;
        try {
            for (const ContourEdge* e = hole->edges_; e; e = e->next) {
                const double y0 = e->start->work[1], y1 = e->end->work[1];
                for (auto level = kept_.lower_bound(std::min(y0, y1));
                     level != kept_.end() && level->first < std::max(y0, y1);) {
                    if (--level->second.credit < 0) {
                        search_.levelTests_[size_t(level->second.level)] = 0;
                        level = kept_.erase(level);
                        continue;
                    }
                    Level& kept = level->second;
                    kept.fresh.Put(contour_crossings::Crossing(e, level->first), &kept.crossings);
                    ++level;
                }
            }
        } catch (const std::bad_alloc&) {
            Drop();
        }
    }

private:
    // Crossings a level takes in for each test it answers, and on being kept.
    static constexpr int64_t kCreditPerTest = 4;
    static constexpr int64_t kFirstCredit = 16;

    struct Level {
        std::vector<double> crossings; // sorted
        // Those of the holes taken since it was kept, beside the crossings.
        SortedRuns<double, std::less<double>> fresh;
        int64_t credit;
        int32_t level; // the rank of its y

        template <typename Visit> void ForEachRun(Visit&& visit) const {
            visit(crossings.data(), crossings.data() + crossings.size());
            fresh.ForEachRun(visit);
        }
    };

    // What Contains counts, less the holes whose box does not hold the point: they cross its
    // ray an even number of times.
    bool Counted(double x, double y) const { return search_.OddHeld(x, y); }

    // The crossings of the outline and of every hole, read from the held edges spanning y.
    void Keep(double y, int32_t level) {
        std::vector<double> xs;
        search_.HeldCrossings(y, &xs);
        std::sort(xs.begin(), xs.end());
        kept_.emplace(y, Level{std::move(xs), {}, kFirstCredit, level});
    }

    void Drop() {
        on_ = false;
        kept_.clear();
    }

    HoleSearch& search_;
    bool on_;
    std::map<double, Level> kept_;
};
