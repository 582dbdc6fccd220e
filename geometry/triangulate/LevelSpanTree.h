// Level span tree: a static segment tree over sorted heights holding edges, each put in the
// nodes whose ranges of heights together make up the half-open range [low y, high y) it spans,
// so a count of the crossings of a level right of a point meets only the edges spanning it. A
// node keeps its edges sorted by the least x they reach over its range: those surely right of the
// point are counted at once and only the few near it are left to the caller's exact test.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class LevelSpanTree {
public:
    // Over the sorted distinct heights the edges' ends are taken from, the x an edge reaches
    // over a range widened by margin (more than the rounding of a crossing); throws
    // std::bad_alloc.
    void Build(std::vector<double> heights, double margin);
    // Puts edge i from (xl, yl) to (xh, yh), yl < yh among the heights, in; throws
    // std::bad_alloc.
    void Insert(int32_t i, double xl, double yl, double xh, double yh);
    // As Insert, for many edges put in at once: the nodes are sorted by Order() after the last.
    void Append(int32_t i, double xl, double yl, double xh, double yh);
    void Order();
    // Takes every edge out.
    void Clear();

    // Whether an odd number of the edges spanning y cross it right of x: crosses(i) decides
    // for the edges near the point.
    template <typename Crosses>
    bool OddRight(double x, double y, Crosses&& crosses) const {
        const int32_t leaf = Leaf(y);
        if (leaf < 0) return false;
        bool odd = false;
        for (size_t node = size_t(leaf) + leaves_; node >= 1; node /= 2) {
            const Node& n = nodes_[node];
            if (n.items.empty()) continue;
            const auto right = std::upper_bound(n.items.begin(), n.items.end(), x,
                                                [](double v, const Item& a) { return v < a.lo; });
            odd ^= (n.items.end() - right) % 2 != 0;
            for (auto a = right; a != n.items.begin();) {
                --a;
                if (a->lo < x - n.widest) break;
                if (a->hi >= x && crosses(a->i)) odd = !odd;
            }
        }
        return odd;
    }

    // Calls visit(i) for every edge spanning y.
    template <typename Visit> void ForEachSpanning(double y, Visit&& visit) const {
        const int32_t leaf = Leaf(y);
        if (leaf < 0) return;
        for (size_t node = size_t(leaf) + leaves_; node >= 1; node /= 2)
            for (const Item& a : nodes_[node].items)
                visit(a.i);
    }

private:
    struct Item {
        double lo, hi; // the x the edge reaches over the node's range, widened
        int32_t i;
    };
    struct Node {
        std::vector<Item> items; // by lo
        double widest = 0.0;     // of hi - lo
    };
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
