// BoxHierarchy: a bounding-volume hierarchy over numbered items' boxes (the objects of a scene,
// the triangles of an object), built by halving each node's items at the median of their centres
// along the axis on which the centres spread widest. Every node keeps the union of its items'
// boxes, the least item number below it and the largest origin pad of its items. Rays meet the
// boxes in doubles, each box widened by its pad times the largest coordinate of the ray's origin:
// the items' owners size their boxes and pads so that the widened box holds every point their own
// float tests can accept, so no walk here drops an item such a test would take.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

class BoxHierarchy {
public:
    struct Item {
        float lo[3], hi[3]; // a coordinate that is not a number makes the box the whole space
        float originPad;    // widening per unit of the ray origin's largest coordinate
    };
    // Inner nodes have their two children at `first` and `first` + 1; a leaf holds `count` items
    // from order[first] on.
    struct Node {
        float lo[3], hi[3];
        float originPad;
        uint32_t minItem;
        uint32_t first;
        uint32_t count; // 0 for an inner node
    };
    // A ray made ready for the box tests.
    struct Ray {
        Ray(const float origin[3], const float direction[3]);
        double o[3], d[3], inv[3];
        double originScale; // the largest magnitude of the origin's coordinates
    };

    // Items are numbered by their place in `items`; leaves hold at most `leafSize` of them.
    // Throws std::bad_alloc when memory runs out.
    void Build(const std::vector<Item>& items, uint32_t leafSize);
    void Clear();
    bool Empty() const { return nodes_.empty(); }
    size_t Bytes() const;

    // True when the ray (t >= 0) meets the node's widened box; *entry is where it comes in (0
    // for an origin inside).
    static bool Enter(const Ray& ray, const Node& node, double* entry);

    // Visits the items whose boxes the ray meets, nearer boxes first: visit(item, entry). Nodes
    // the ray enters beyond *limit are left out; a visit may lower *limit.
    template <class Visit> void WalkNearestFirst(const Ray& ray, const double* limit, Visit&& visit) const;

    // Visits the items whose boxes the ray meets, lower numbers first where the tree allows, until
    // visit(item) answers true; from then on only items numbered below the last such item are
    // visited. Answers that last item, or -1: the least numbered item that answers true.
    template <class Visit> int64_t FirstInOrder(const Ray& ray, Visit&& visit) const;

private:
    static constexpr int kStackSize = 128; // median halving keeps the depth near log2(count)
    std::vector<Node> nodes_;
    std::vector<uint32_t> order_;
};

template <class Visit>
void BoxHierarchy::WalkNearestFirst(const Ray& ray, const double* limit, Visit&& visit) const {
    if (nodes_.empty()) return;
    struct Pending {
        uint32_t node;
        double entry;
    };
    Pending stack[kStackSize];
    int top = 0;
    double entry;
    if (!Enter(ray, nodes_[0], &entry)) return;
    stack[top++] = {0, entry};
    while (top > 0) {
        const Pending p = stack[--top];
        if (p.entry > *limit) continue;
        const Node& n = nodes_[p.node];
        if (n.count) {
            for (uint32_t k = 0; k < n.count; ++k)
                visit(order_[n.first + k], p.entry);
            continue;
        }
        double e0, e1;
        const bool in0 = Enter(ray, nodes_[n.first], &e0);
        const bool in1 = Enter(ray, nodes_[n.first + 1], &e1);
        // The nearer is pushed last, to be walked first.
        if (in0 && in1 && e0 <= e1) {
            stack[top++] = {n.first + 1, e1};
            stack[top++] = {n.first, e0};
        } else {
            if (in0) stack[top++] = {n.first, e0};
            if (in1) stack[top++] = {n.first + 1, e1};
        }
    }
}

template <class Visit> int64_t BoxHierarchy::FirstInOrder(const Ray& ray, Visit&& visit) const {
    int64_t found = -1;
    if (nodes_.empty()) return found;
    uint32_t stack[kStackSize];
    int top = 0;
    stack[top++] = 0;
    const auto before = [&](uint32_t item) { return found < 0 || int64_t(item) < found; };
    while (top > 0) {
        const Node& n = nodes_[stack[--top]];
        double entry;
        if (!before(n.minItem) || !Enter(ray, n, &entry)) continue;
        if (n.count) {
            for (uint32_t k = 0; k < n.count; ++k) {
                const uint32_t item = order_[n.first + k];
                if (before(item) && visit(item)) found = item;
            }
            continue;
        }
        // The side with the lower numbers is pushed last, to be walked first.
        const bool firstLower = nodes_[n.first].minItem <= nodes_[n.first + 1].minItem;
        stack[top++] = firstLower ? n.first + 1 : n.first;
        stack[top++] = firstLower ? n.first : n.first + 1;
    }
    return found;
}
