// Plane box tree: the median build and the live counts.
#include "geometry/triangulate/PlaneBoxTree.h"

#include <algorithm>

// Builds a tree over boxes by recursive median splits of their centres, then keeps live counts and
// bounding boxes current as items leave and come back. The item order and the shape are fixed by
// the build; later changes start at the item's leaf, found through leafOf_, and climb the parent
// links. Taking out must remake boxes from what is left, while putting back only has to widen
// them. A separate process-wide switch, on at the start, is kept for callers to ask about.
void PlaneBoxTree::Build(const std::vector<PlaneBox>& boxes) {
    boxes_ = boxes;
    const int32_t n = int32_t(boxes_.size());
    order_.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        order_[size_t(i)] = i;
    live_.assign(size_t(n), 1);
    leafOf_.assign(size_t(n), 0);
    nodes_.clear();
    nodes_.reserve(size_t(n / (kPlaneBoxLeafItems / 2) + 2));
    if (n > 0) BuildNode(0, n, -1);
}

int32_t PlaneBoxTree::BuildNode(int32_t from, int32_t to, int32_t parent) {
    const int32_t index = int32_t(nodes_.size());
    // An empty node holds the index, so the children made later land behind it and can be given it
    // as their parent.
    nodes_.push_back({});
    PlaneBox box = boxes_[size_t(order_[size_t(from)])];
    double cx0 = box.x0 + box.x1, cx1 = cx0, cy0 = box.y0 + box.y1, cy1 = cy0;
    for (int32_t k = from + 1; k < to; ++k) {
        const PlaneBox& b = boxes_[size_t(order_[size_t(k)])];
        box.x0 = std::min(box.x0, b.x0), box.y0 = std::min(box.y0, b.y0);
        box.x1 = std::max(box.x1, b.x1), box.y1 = std::max(box.y1, b.y1);
        cx0 = std::min(cx0, b.x0 + b.x1), cx1 = std::max(cx1, b.x0 + b.x1);
        cy0 = std::min(cy0, b.y0 + b.y1), cy1 = std::max(cy1, b.y0 + b.y1);
    }
    Node node{box, from, -1, to - from, to - from, parent, from};
    if (to - from <= kPlaneBoxLeafItems) {
        for (int32_t k = from; k < to; ++k)
            leafOf_[size_t(order_[size_t(k)])] = index;
        nodes_[size_t(index)] = node;
        return index;
    }
    // Centres doubled (no halving): only their order counts.
    const bool alongX = cx1 - cx0 >= cy1 - cy0;
    // More than 8 items are split here, so neither half is empty, even when all centres are equal.
    const int32_t middle = from + (to - from) / 2;
    std::nth_element(order_.begin() + from, order_.begin() + middle, order_.begin() + to,
                     [&](int32_t a, int32_t b) {
                         const PlaneBox& p = boxes_[size_t(a)];
                         const PlaneBox& q = boxes_[size_t(b)];
                         return alongX ? p.x0 + p.x1 < q.x0 + q.x1 : p.y0 + p.y1 < q.y0 + q.y1;
                     });
    nodes_[size_t(index)] = node;
    const int32_t first = BuildNode(from, middle, index);
    const int32_t second = BuildNode(middle, to, index);
    // Stored negative so that the sign tells inner nodes from leaves: the root's first child, node
    // 1, becomes -2. nodes_ is indexed again because the recursion may have moved it.
    nodes_[size_t(index)].first = -first - 1;
    nodes_[size_t(index)].second = second;
    return index;
}

namespace {
PlaneBox Union(const PlaneBox& a, const PlaneBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool SameBox(const PlaneBox& a, const PlaneBox& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
} // namespace

// The nodes above the item count it no more, and those left with live items shrink to them; a
// node whose box stays as it was leaves the boxes above it as they are.
void PlaneBoxTree::Remove(int32_t item) {
    if (!live_[size_t(item)]) return;
    live_[size_t(item)] = 0;
    // Counts are lowered all the way to the root first, as the second pass may stop early and
    // relies on the children's counts to skip empty ones.
    for (int32_t k = leafOf_[size_t(item)]; k >= 0; k = nodes_[size_t(k)].parent)
        --nodes_[size_t(k)].live;
    bool shrinking = true;
    for (int32_t k = leafOf_[size_t(item)]; k >= 0 && shrinking; k = nodes_[size_t(k)].parent) {
        Node& node = nodes_[size_t(k)];
        // An emptied node keeps its old box, which searches never look at, and the climb goes on
        // because its parent may still shrink.
        if (node.live == 0) continue;
        PlaneBox box{};
        bool any = false;
        const auto take = [&](const PlaneBox& b) {
            box = any ? Union(box, b) : b;
            any = true;
        };
        if (node.first >= 0) {
            for (int32_t j = node.first; j < node.first + node.count; ++j)
                if (live_[size_t(order_[size_t(j)])]) take(boxes_[size_t(order_[size_t(j)])]);
        } else {
            for (const int32_t child : {-node.first - 1, node.second})
                if (nodes_[size_t(child)].live > 0) take(nodes_[size_t(child)].box);
        }
        shrinking = !SameBox(box, node.box);
        node.box = box;
    }
}

void PlaneBoxTree::Restore(int32_t item) {
    if (live_[size_t(item)]) return;
    live_[size_t(item)] = 1;
    const PlaneBox& b = boxes_[size_t(item)];
    // No early stop here: even where the box already covers the item, each count up to the root
    // must rise.
    for (int32_t k = leafOf_[size_t(item)]; k >= 0; k = nodes_[size_t(k)].parent) {
        Node& node = nodes_[size_t(k)];
        // With a count of 0 the stored box is stale and is replaced; otherwise it is widened.
        node.box = node.live++ == 0 ? b : Union(node.box, b);
    }
}

namespace {
bool& SearchesOn() {
    static bool on = true;
    return on;
}
} // namespace

bool PlaneBoxSearchesOn() {
    return SearchesOn();
}

void PlaneBoxSearchesForTesting(bool on) {
    SearchesOn() = on;
}
