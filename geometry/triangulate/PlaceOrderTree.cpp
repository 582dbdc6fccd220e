// Place order tree: the median build and the keys and boxes kept up to date.
#include "geometry/triangulate/PlaceOrderTree.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Lays points out in a flat array of nodes by recursive median splits, then keeps each node's
// summary true as keys and values change. Building reorders item numbers in order_, not the
// points, and notes in leafOf_ which leaf holds each item. One routine remakes a summary, from a
// leaf's live points or an inner node's two children, so changes must run from leaf to root. The
// grid bits stand apart: they are gathered once, while building, so a coordinate of 6 (0.75 * 2^3)
// gives low 1 and high 3.
void WidenGridBits(double v, int32_t* low, int32_t* high) {
    if (v == 0.0 || !std::isfinite(v)) return;
    int exponent = 0;
    const double fraction = std::fabs(std::frexp(v, &exponent)); // in [0.5, 1)
    const uint64_t bits = uint64_t(std::ldexp(fraction, 53));
    *low = std::min(*low, int32_t(exponent - 53 + std::countr_zero(bits)));
    *high = std::max(*high, int32_t(exponent));
}

void PlaceOrderTree::Build(const std::vector<double>& xs, const std::vector<double>& ys,
                           const std::vector<int32_t>& keys, const std::vector<int32_t>& values) {
    xs_ = xs, ys_ = ys, keys_ = keys, values_ = values;
    const int32_t n = int32_t(xs_.size());
    order_.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        order_[size_t(i)] = i;
    leafOf_.assign(size_t(n), 0);
    nodes_.clear();
    nodes_.reserve(size_t(n / (kPlaceOrderLeafItems / 2) + 2));
    if (n > 0) BuildNode(0, n, -1);
}

// Children are made depth first, so an inner node's first child follows it.
void PlaceOrderTree::BuildNode(int32_t from, int32_t to, int32_t parent) {
    const int32_t index = int32_t(nodes_.size());
    // Claims the slot before any child claims one. first stays -1, the mark of an inner node,
    // unless the leaf branch below sets it.
    nodes_.push_back(
        {{}, 0.0, 0.0, 0.0, 0.0, INT32_MAX, INT32_MIN, kGone, -1, 0, parent, to - from, -1});
    for (int32_t k = from; k < to; ++k) {
        const size_t i = size_t(order_[size_t(k)]);
        Node& n = nodes_[size_t(index)];
        WidenGridBits(xs_[i], &n.low, &n.high);
        WidenGridBits(ys_[i], &n.low, &n.high);
    }
    if (to - from <= kPlaceOrderLeafItems) {
        nodes_[size_t(index)].first = from;
        nodes_[size_t(index)].count = to - from;
        for (int32_t k = from; k < to; ++k)
            leafOf_[size_t(order_[size_t(k)])] = index;
        Update(index);
        return;
    }
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (int32_t k = from; k < to; ++k) {
        const int32_t i = order_[size_t(k)];
        x0 = std::min(x0, xs_[size_t(i)]), x1 = std::max(x1, xs_[size_t(i)]);
        y0 = std::min(y0, ys_[size_t(i)]), y1 = std::max(y1, ys_[size_t(i)]);
    }
    const std::vector<double>& along = x1 - x0 >= y1 - y0 ? xs_ : ys_;
    // The split goes by position, not by coordinate, so points that all coincide still divide: 9
    // items give leaves of 4 and 5.
    const int32_t middle = from + (to - from) / 2;
    std::nth_element(order_.begin() + from, order_.begin() + middle, order_.begin() + to,
                     [&](int32_t a, int32_t b) { return along[size_t(a)] < along[size_t(b)]; });
    BuildNode(from, middle, index);
    // The first subtree is complete here, so the next free slot is the second child's. nodes_ is
    // indexed anew because the recursion may have moved its storage.
    nodes_[size_t(index)].count = int32_t(nodes_.size());
    BuildNode(middle, to, index);
    // Must come after both children, whose summaries it reads.
    Update(index);
}

// The node's box, bands and key from its live points or its children.
void PlaceOrderTree::Update(int32_t index) {
    Node& node = nodes_[size_t(index)];
    PlaneBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    double u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
    int32_t key = kGone, last = -1;
    const auto take = [&](const PlaneBox& b, double bu0, double bu1, double bv0, double bv1,
                          int32_t k, int32_t v) {
        // Gone points and children with nothing live add nothing, so a node without live points
        // ends with an inverted infinite box, kGone and -1.
        if (k == kGone) return;
        box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
               std::max(box.y1, b.y1)};
        u0 = std::min(u0, bu0), u1 = std::max(u1, bu1);
        v0 = std::min(v0, bv0), v1 = std::max(v1, bv1);
        key = std::min(key, k);
        last = std::max(last, v);
    };
    if (node.first >= 0) {
        for (int32_t k = node.first; k < node.first + node.count; ++k) {
            const size_t i = size_t(order_[size_t(k)]);
            const double u = ys_[i] - xs_[i], v = ys_[i] + xs_[i];
            take({xs_[i], ys_[i], xs_[i], ys_[i]}, u, u, v, v, keys_[i], values_[i]);
        }
    } else {
        for (const int32_t child : {index + 1, node.count}) {
            const Node& c = nodes_[size_t(child)];
            take(c.box, c.u0, c.u1, c.v0, c.v1, c.key, c.last);
        }
    }
    node.box = box;
    node.u0 = u0, node.u1 = u1, node.v0 = v0, node.v1 = v1;
    node.key = key;
    node.last = last;
}

// A node's key is the smallest below it, so anything but kGone promises a live point; when the
// first child has none, the second must.
int32_t PlaceOrderTree::LivePoint(int32_t node) const {
    if (At(node).key == kGone) return -1;
    while (!Leaf(node))
        node = At(FirstChild(node)).key != kGone ? FirstChild(node) : SecondChild(node);
    for (int32_t k = 0; k < At(node).count; ++k)
        if (Key(Item(node, k)) != kGone) return Item(node, k);
    return -1;
}

void PlaceOrderTree::SetKey(int32_t item, int32_t key) {
    if (keys_[size_t(item)] == key) return;
    keys_[size_t(item)] = key;
    UpdateAbove(item);
}

// The value of a gone point is stored too, but leaves its leaf unchanged; it counts once the point
// gets a live key again.
void PlaceOrderTree::SetValue(int32_t item, int32_t value) {
    if (values_[size_t(item)] == value) return;
    values_[size_t(item)] = value;
    UpdateAbove(item);
}

// Up to the first node that stays as it was: those above it are made from it.
void PlaceOrderTree::UpdateAbove(int32_t item) {
    for (int32_t k = leafOf_[size_t(item)]; k >= 0; k = nodes_[size_t(k)].parent) {
        // A copy, not a reference, since Update overwrites the node in place. The grid bits and
        // point count need no comparing: Update never touches them.
        const Node before = nodes_[size_t(k)];
        Update(k);
        const Node& after = nodes_[size_t(k)];
        if (after.key == before.key && after.last == before.last && after.box.x0 == before.box.x0 &&
            after.box.y0 == before.box.y0 && after.box.x1 == before.box.x1 &&
            after.box.y1 == before.box.y1 && after.u0 == before.u0 && after.u1 == before.u1 &&
            after.v0 == before.v0 && after.v1 == before.v1)
            return;
    }
}
