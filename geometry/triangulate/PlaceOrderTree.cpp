// Place order tree: the median build and the keys and boxes kept up to date.
#include "geometry/triangulate/PlaceOrderTree.h"

#include <algorithm>
#include <cmath>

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
    nodes_.push_back({{}, kGone, -1, 0, parent, to - from, -1});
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
    const int32_t middle = from + (to - from) / 2;
    std::nth_element(order_.begin() + from, order_.begin() + middle, order_.begin() + to,
                     [&](int32_t a, int32_t b) { return along[size_t(a)] < along[size_t(b)]; });
    BuildNode(from, middle, index);
    nodes_[size_t(index)].count = int32_t(nodes_.size());
    BuildNode(middle, to, index);
    Update(index);
}

// The node's box and key from its live points or its children.
void PlaceOrderTree::Update(int32_t index) {
    Node& node = nodes_[size_t(index)];
    PlaneBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    int32_t key = kGone, last = -1;
    const auto take = [&](const PlaneBox& b, int32_t k, int32_t v) {
        if (k == kGone) return;
        box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
               std::max(box.y1, b.y1)};
        key = std::min(key, k);
        last = std::max(last, v);
    };
    if (node.first >= 0) {
        for (int32_t k = node.first; k < node.first + node.count; ++k) {
            const size_t i = size_t(order_[size_t(k)]);
            take({xs_[i], ys_[i], xs_[i], ys_[i]}, keys_[i], values_[i]);
        }
    } else {
        for (const int32_t child : {index + 1, node.count}) {
            const Node& c = nodes_[size_t(child)];
            take(c.box, c.key, c.last);
        }
    }
    node.box = box;
    node.key = key;
    node.last = last;
}

void PlaceOrderTree::SetKey(int32_t item, int32_t key) {
    if (keys_[size_t(item)] == key) return;
    keys_[size_t(item)] = key;
    UpdateAbove(item);
}

void PlaceOrderTree::SetValue(int32_t item, int32_t value) {
    if (values_[size_t(item)] == value) return;
    values_[size_t(item)] = value;
    UpdateAbove(item);
}

// Up to the first node that stays as it was: those above it are made from it.
void PlaceOrderTree::UpdateAbove(int32_t item) {
    for (int32_t k = leafOf_[size_t(item)]; k >= 0; k = nodes_[size_t(k)].parent) {
        const Node before = nodes_[size_t(k)];
        Update(k);
        const Node& after = nodes_[size_t(k)];
        if (after.key == before.key && after.last == before.last && after.box.x0 == before.box.x0 &&
            after.box.y0 == before.box.y0 && after.box.x1 == before.box.x1 &&
            after.box.y1 == before.box.y1)
            return;
    }
}
