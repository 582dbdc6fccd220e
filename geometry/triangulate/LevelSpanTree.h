// Level span tree: a static segment tree over sorted heights holding edges, each put in the
// nodes whose ranges of heights together make up the half-open range [low y, high y) it spans,
// so a count of the crossings of a level right of a point meets only the edges spanning it. A
// node keeps its edges sorted by the least x they reach over its range: those surely right of the
// point are counted at once and only the few near it are left to the caller's exact test.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "geometry/triangulate/SortedRuns.h"

class LevelSpanTree {
public:
    // Over the sorted distinct heights the edges' ends are taken from, the x an edge reaches
    // over a range widened by margin (more than the rounding of a crossing), but for an upright
    // edge, whose crossing must be its x itself, so that points at its x never test it; throws
    // std::bad_alloc.
    void Build(std::vector<double> heights, double margin);
    // Puts edge i from (xl, yl) to (xh, yh), yl < yh among the heights, in; throws
    // std::bad_alloc.
    void Insert(int32_t i, double xl, double yl, double xh, double yh);
    // As Insert, for many edges put in at once: the nodes are sorted by Order() after the last.
    void Append(int32_t i, double xl, double yl, double xh, double yh);
    // The ends of edge i, as it was put in (yl < yh).
    struct Ends {
        double xl, yl, xh, yh;
    };
    // Sorts the nodes; given the edges' ends, a node of many edges also keeps them by their x
    // at its lower height, in runs surely apart over all its heights (by more than twice the
    // margin at both of its ends), so that a count there tests the first edge of a few runs and
    // those of the two runs about the point, however many edges reach past it.
    void Order(const std::function<Ends(int32_t)>& ends = nullptr);
    // Numbers the count edges put in anew in the order the nodes from the root down hold them,
    // so that the edges a count tests one after another lie near one another in the caller's
    // arrays; returns the former number of each. Throws std::bad_alloc.
    std::vector<int32_t> Renumber(size_t count);
    // Takes every edge out.
    void Clear();

    // Whether an odd number of the edges spanning y cross it right of x: crosses(i) decides
    // for the edges near the point.
    template <typename Crosses> bool OddRight(double x, double y, Crosses&& crosses) const {
        const int32_t leaf = Leaf(y);
        if (leaf < 0) return false;
        bool odd = false;
        for (size_t node = size_t(leaf) + leaves_; node >= 1; node /= 2) {
            const Node& n = nodes_[node];
            if (!n.runs.empty() && !FewNear(n, x) && CountByRuns(n, x, crosses, &odd)) continue;
            ForEachRun(n, [&](const Item* begin, const Item* end) {
                const Item* right = std::upper_bound(
                    begin, end, x, [](double v, const Item& a) { return v < a.lo; });
                odd ^= (end - right) % 2 != 0;
                if (begin == n.items.data() && !n.reach.empty()) {
                    ForEachReaching(n, size_t(right - begin), x, [&](const Item& a) {
                        if (crosses(a.i)) odd = !odd;
                    });
                    return;
                }
                for (const Item* a = right; a != begin;) {
                    --a;
                    if (a->lo < x - n.widest) break;
                    if (a->hi > x && crosses(a->i)) odd = !odd;
                }
            });
        }
        return odd;
    }

    // Calls visit(i) for every edge spanning y.
    template <typename Visit> void ForEachSpanning(double y, Visit&& visit) const {
        const int32_t leaf = Leaf(y);
        if (leaf < 0) return;
        for (size_t node = size_t(leaf) + leaves_; node >= 1; node /= 2)
            ForEachRun(nodes_[node], [&](const Item* begin, const Item* end) {
                for (const Item* a = begin; a != end; ++a)
                    visit(a->i);
            });
    }

private:
    struct Item {
        double lo, hi; // the x the edge reaches over the node's range, widened; an edge
                       // crosses right of x only where hi > x
        int32_t i;
    };
    struct ByLo {
        bool operator()(const Item& a, const Item& b) const { return a.lo < b.lo; }
    };
    struct Node {
        std::vector<Item> items; // by lo
        // Those Insert put in lately where many are, merged into the items as they grow.
        SortedRuns<Item, ByLo> fresh;
        double widest = 0.0; // of hi - lo
        // Set by Order() where many edges meet: the greatest hi of each block of kBlock items
        // in order, in the leaves of a binary tree of maxima.
        std::vector<double> reach;
        // Set by Order(ends) where many edges meet: the items' places by their x at the
        // node's lower height, and where each run surely apart from the rest starts, the
        // number of items last.
        std::vector<uint32_t> byX, runs;
    };
    static constexpr size_t kBlock = 8;
    // The nodes holding at least this many items keep runs; a count through them tests at most
    // about this many items of the runs about the point, else it walks the items.
    static constexpr size_t kRunsFrom = 64;
    // Below this many items an edge goes straight into items.
    static constexpr size_t kFreshFrom = 256;

    // Calls visit for the items before end whose hi passes x, through the node's reach tree:
    // a long edge in a node makes widest large, and a walk bounded by it would meet every item
    // left of x, where this meets only the blocks holding an item reaching x.
    template <typename Visit>
    static void ForEachReaching(const Node& n, size_t end, double x, Visit&& visit) {
        if (end == 0) return;
        const size_t blocks = n.reach.size() / 2, lastBlock = (end - 1) / kBlock;
        size_t stack[2 * 64]; // the right children pending along one path
        size_t depth = 0;
        stack[depth++] = 1;
        while (depth > 0) {
            const size_t v = stack[--depth];
            if (n.reach[v] <= x) continue;
            // The first block under v, to skip subtrees wholly at or past end.
            size_t first = v;
            while (first < blocks)
                first *= 2;
            if (first - blocks > lastBlock) continue;
            if (v < blocks) {
                stack[depth++] = 2 * v + 1;
                stack[depth++] = 2 * v;
                continue;
            }
            const size_t from = (v - blocks) * kBlock, to = std::min(from + kBlock, end);
            for (size_t j = from; j < to; ++j)
                if (n.items[j].hi > x) visit(n.items[j]);
        }
    }
    // The parity of the items of n crossing right of x, by a search of its runs: the crossings
    // of one run all lie left of those of the next, so whether the first item of a run crosses
    // divides them, and only the runs on either side of that divide are tested item by item.
    // An upright item crosses at its x. False, with odd as it was, where those two runs hold
    // too many items.
    template <typename Crosses>
    static bool CountByRuns(const Node& n, double x, Crosses& crosses, bool* odd) {
        const auto test = [&](uint32_t place) {
            const Item& a = n.items[place];
            return a.lo == a.hi ? a.lo > x : bool(crosses(a.i));
        };
        const size_t count = n.runs.size() - 1; // the last is the end
        size_t low = 0, high = count;           // the first run whose first item crosses
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (test(n.byX[n.runs[mid]]))
                high = mid;
            else
                low = mid + 1;
        }
        const size_t from = n.runs[low > 0 ? low - 1 : 0];
        const size_t to = n.runs[low < count ? low + 1 : count];
        if (to - from > kRunsFrom) return false;
        bool parity = (n.byX.size() - to) % 2 != 0;
        for (size_t k = from; k < to; ++k)
            parity ^= test(n.byX[k]);
        *odd ^= parity;
        return true;
    }
    // Whether few items of n have x over its heights both sides of x, so that the walk
    // by lo tests fewer than a search of the runs would.
    static bool FewNear(const Node& n, double x) {
        const auto byLo = [](const Item& a, double v) { return a.lo < v; };
        const auto from = std::lower_bound(n.items.begin(), n.items.end(), x - n.widest, byLo);
        const auto to = std::lower_bound(from, n.items.end(), x, byLo);
        return size_t(to - from) <= kFewNear;
    }
    static constexpr size_t kFewNear = 24;
    // Calls visit(begin, end) for the items and each run of the fresh.
    template <typename Visit> static void ForEachRun(const Node& n, Visit&& visit) {
        if (!n.items.empty()) visit(n.items.data(), n.items.data() + n.items.size());
        n.fresh.ForEachRun(visit);
    }
    void KeepRuns(size_t node, const std::function<Ends(int32_t)>& ends);
    // The elementary range [heights[j], heights[j + 1]) holding y, else -1.
    int32_t Leaf(double y) const;
    void Insert(size_t node, size_t from, size_t to, size_t l, size_t r, int32_t i, double xl,
                double yl, double xh, double yh, bool sorted);
    void Insert(int32_t i, double xl, double yl, double xh, double yh, bool sorted);

    std::vector<double> heights_;
    double margin_ = 0.0;
    size_t leaves_ = 0; // a power of two, at least the elementary ranges
    std::vector<Node> nodes_;
    std::vector<size_t> used_; // nodes holding edges
};
