// Level span tree: building, putting edges in and finding the range of a height.
#include "geometry/triangulate/LevelSpanTree.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

void LevelSpanTree::Build(std::vector<double> heights, double margin) {
    heights_ = std::move(heights);
    margin_ = margin;
    leaves_ = 1;
    while (leaves_ + 1 < heights_.size())
        leaves_ *= 2;
    nodes_.assign(2 * leaves_, {});
    used_.clear();
}

void LevelSpanTree::Insert(int32_t i, double xl, double yl, double xh, double yh) {
    Insert(i, xl, yl, xh, yh, true);
}

void LevelSpanTree::Append(int32_t i, double xl, double yl, double xh, double yh) {
    Insert(i, xl, yl, xh, yh, false);
}

void LevelSpanTree::Order(const std::function<Ends(int32_t)>& ends) {
    constexpr size_t kManyBlocks = 4;
    for (const size_t node : used_) {
        Node& n = nodes_[node];
        n.fresh.MergeInto(&n.items);
        std::sort(n.items.begin(), n.items.end(),
                  [](const Item& a, const Item& b) { return a.lo < b.lo; });
        if (ends && n.items.size() >= kRunsFrom && margin_ > 0.0) KeepRuns(node, ends);
        const size_t count = (n.items.size() + kBlock - 1) / kBlock;
        if (count < kManyBlocks) continue;
        size_t blocks = 1;
        while (blocks < count)
            blocks *= 2;
        n.reach.assign(2 * blocks, -std::numeric_limits<double>::infinity());
        for (size_t j = 0; j < n.items.size(); ++j) {
            double& r = n.reach[blocks + j / kBlock];
            r = std::max(r, n.items[j].hi);
        }
        for (size_t v = blocks - 1; v >= 1; --v)
            n.reach[v] = std::max(n.reach[2 * v], n.reach[2 * v + 1]);
    }
}

// Two edges whose x differ by more than twice the margin at both of the node's heights, the
// same way round, cross the node's levels in that order however the crossings are rounded: a
// crossing is rounded by less than the margin, and the x between the heights is linear.
void LevelSpanTree::KeepRuns(size_t node, const std::function<Ends(int32_t)>& ends) {
    Node& n = nodes_[node];
    size_t depth = 0;
    while ((size_t(2) << depth) <= node)
        ++depth;
    const size_t span = leaves_ >> depth, from = (node - (size_t(1) << depth)) * span;
    const double y0 = heights_[from], y1 = heights_[std::min(from + span, heights_.size() - 1)];
    struct At {
        double x0, x1;
    };
    std::vector<At> at;
    at.reserve(n.items.size());
    for (const Item& a : n.items) {
        const Ends e = ends(a.i);
        at.push_back({e.xl + (e.xh - e.xl) * (y0 - e.yl) / (e.yh - e.yl),
                      e.xl + (e.xh - e.xl) * (y1 - e.yl) / (e.yh - e.yl)});
    }
    n.byX.resize(n.items.size());
    for (size_t k = 0; k < n.byX.size(); ++k)
        n.byX[k] = uint32_t(k);
    std::sort(n.byX.begin(), n.byX.end(), [&](uint32_t a, uint32_t b) {
        return at[a].x0 != at[b].x0 ? at[a].x0 < at[b].x0 : at[a].x1 < at[b].x1;
    });
    // The least x1 from each place on.
    std::vector<double> least(n.byX.size());
    double low = INFINITY;
    for (size_t k = n.byX.size(); k-- > 0;)
        least[k] = low = std::min(low, at[n.byX[k]].x1);
    const double apart = 2.0 * margin_;
    n.runs.assign(1, 0);
    double most = -INFINITY; // of x1 before the place
    for (size_t k = 0; k + 1 < n.byX.size(); ++k) {
        most = std::max(most, at[n.byX[k]].x1);
        if (at[n.byX[k]].x0 + apart < at[n.byX[k + 1]].x0 && most + apart < least[k + 1])
            n.runs.push_back(uint32_t(k + 1));
    }
    n.runs.push_back(uint32_t(n.byX.size()));
    // Runs help only where many edges are apart.
    if (n.runs.size() < 8) {
        n.byX.clear();
        n.runs.clear();
    }
}

std::vector<int32_t> LevelSpanTree::Renumber(size_t count) {
    std::vector<int32_t> now(count, -1), former;
    former.reserve(count);
    for (Node& n : nodes_)
        for (std::vector<Item>* run : {&n.items, &n.fresh.Items()})
            for (Item& a : *run) {
                int32_t& k = now[size_t(a.i)];
                if (k < 0) {
                    k = int32_t(former.size());
                    former.push_back(a.i);
                }
                a.i = k;
            }
    for (size_t i = 0; i < count; ++i)
        if (now[i] < 0) former.push_back(int32_t(i));
    return former;
}

void LevelSpanTree::Insert(int32_t i, double xl, double yl, double xh, double yh, bool sorted) {
    const size_t l =
        size_t(std::lower_bound(heights_.begin(), heights_.end(), yl) - heights_.begin());
    const size_t r =
        size_t(std::lower_bound(heights_.begin(), heights_.end(), yh) - heights_.begin());
    if (l < r) Insert(1, 0, leaves_, l, r, i, xl, yl, xh, yh, sorted);
}

// Node covers the elementary ranges [from, to); the edge spans [l, r).
void LevelSpanTree::Insert(size_t node, size_t from, size_t to, size_t l, size_t r, int32_t i,
                           double xl, double yl, double xh, double yh, bool sorted) {
    if (r <= from || to <= l) return;
    if (l <= from && to <= r) {
        const double y0 = heights_[from], y1 = heights_[std::min(to, heights_.size() - 1)];
        const double x0 = xl + (xh - xl) * (y0 - yl) / (yh - yl);
        const double x1 = xl + (xh - xl) * (y1 - yl) / (yh - yl);
        // An upright edge meets every level at its own x, not rounded: it is not widened, so
        // points at that x pass it by.
        const double widen = xl == xh ? 0.0 : margin_;
        const Item item{std::min(x0, x1) - widen, std::max(x0, x1) + widen, i};
        Node& n = nodes_[node];
        if (n.items.empty()) used_.push_back(node);
        n.reach.clear(); // stale once an item is put in; the walk by widest serves
        n.byX.clear();
        n.runs.clear();
        const auto byLo = [](double v, const Item& a) { return v < a.lo; };
        if (sorted && n.items.size() < kFreshFrom) {
            n.items.insert(std::upper_bound(n.items.begin(), n.items.end(), item.lo, byLo), item);
        } else if (sorted) {
            n.fresh.Put(item, &n.items);
        } else
            n.items.push_back(item);
        n.widest = std::max(n.widest, item.hi - item.lo);
        return;
    }
    const size_t mid = (from + to) / 2;
    Insert(2 * node, from, mid, l, r, i, xl, yl, xh, yh, sorted);
    Insert(2 * node + 1, mid, to, l, r, i, xl, yl, xh, yh, sorted);
}

void LevelSpanTree::Clear() {
    for (const size_t node : used_) {
        nodes_[node].items.clear();
        nodes_[node].fresh.Clear();
        nodes_[node].widest = 0.0;
        nodes_[node].reach.clear();
        nodes_[node].byX.clear();
        nodes_[node].runs.clear();
    }
    used_.clear();
}

int32_t LevelSpanTree::Leaf(double y) const {
    const auto above = std::upper_bound(heights_.begin(), heights_.end(), y);
    if (above == heights_.begin() || above == heights_.end()) return -1;
    return int32_t(above - heights_.begin() - 1);
}
