/*
 * Sorts numbered boxes into a tree that a ray can search four boxes at a time. Build splits the
 * items top-down into a binary tree, fills in its bounds from the leaves up, then folds it into
 * the four-wide nodes of nodes_. Leaves are runs in order_, so the two arrays belong together and
 * are rebuilt together. Enter is the box test that the walks in the header apply to each node they
 * open.
 */
#include "scene/object/BoxHierarchy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The item's box, or the whole space when a coordinate is not a number (a float test against
// such a box may pass anywhere).
void ItemBox(const BoxHierarchy::Item& item, float lo[3], float hi[3]) {
    bool nan = false;
    for (int a = 0; a < 3; ++a)
        nan = nan || std::isnan(item.lo[a]) || std::isnan(item.hi[a]);
    for (int a = 0; a < 3; ++a) {
        lo[a] = nan ? -kInf : item.lo[a];
        hi[a] = nan ? kInf : item.hi[a];
    }
}

// An unbounded box sorts to the middle.
float Centre(const float lo[3], const float hi[3], int axis) {
    // Halving before adding keeps two huge coordinates from overflowing. A box from -infinity to
    // infinity gives not-a-number here, which would upset the ordering that Build's splits rely
    // on.
    const float c = 0.5f * lo[axis] + 0.5f * hi[axis];
    return std::isnan(c) ? 0.0f : c;
}

} // namespace

BoxHierarchy::Ray::Ray(const float origin[3], const float direction[3]) {
    originScale = 0.0f;
    for (int a = 0; a < 3; ++a) {
        o[a] = origin[a];
        inv[a] = 1.0f / direction[a];
        // The sign bit, unlike a test for < 0, also catches -0, whose inverse is -infinity, so
        // Enter still tells the near plane from the far one.
        negative[a] = std::signbit(direction[a]);
        originScale = std::max(originScale, std::fabs(o[a]));
    }
    if (std::isnan(originScale)) originScale = kInf;
}

int BoxHierarchy::Enter(const Ray& r, const Node& n, float entry[kSlots]) {
    using Lanes = float __attribute__((vector_size(16)));
    const auto load = [](const float* p) {
        Lanes v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    };
    const Lanes pad = load(n.originPad) * r.originScale;
    Lanes t0 = Lanes{} + 0.0f, t1 = Lanes{} + kInf;
    for (int a = 0; a < 3; ++a) {
        const Lanes lo = load(n.lo[a]) - pad, hi = load(n.hi[a]) + pad;
        // The direction's sign picks the plane met first. With origin 10, direction -2 and a slab
        // from 2 to 4, ta is (4 - 10) * -0.5 = 3 and tb is 4, leaving the pad aside.
        const Lanes ta = ((r.negative[a] ? hi : lo) - r.o[a]) * r.inv[a];
        const Lanes tb = ((r.negative[a] ? lo : hi) - r.o[a]) * r.inv[a];
        // A step that gives no number (a slab without width at infinity) narrows nothing.
        t0 = ta > t0 ? ta : t0;
        t1 = tb < t1 ? tb : t1;
    }
    // A ray parallel to a slab can get infinity for both steps: origin 0, direction +0, slab 1 to
    // 2. t0 <= t1 alone would accept that miss, so an infinite entry is refused too.
    const auto met = (t0 <= t1) & (t0 < kInf);
    __builtin_memcpy(entry, &t0, sizeof t0);
    int bits = 0;
    for (int s = 0; s < kSlots; ++s)
        bits |= (met[s] != 0) << s;
    return bits;
}

void BoxHierarchy::Clear() {
    nodes_.clear();
    nodes_.shrink_to_fit();
    order_.clear();
    order_.shrink_to_fit();
}

namespace {

// A node of the halving: inner nodes have their two children at `first` and `first` + 1, a leaf
// holds `count` items from order[first] on.
struct Halving {
    float lo[3], hi[3];
    float originPad;
    uint32_t minItem;
    uint32_t first;
    uint32_t count; // 0 for an inner node
};

float Extent(const Halving& h) {
    float e = 0.0f;
    for (int a = 0; a < 3; ++a)
        e += h.hi[a] - h.lo[a];
    // Subtracting equal infinities gives not-a-number, which would lose every comparison; such a
    // box counts as the largest instead.
    return std::isnan(e) ? kInf : e;
}

} // namespace

void BoxHierarchy::Build(const std::vector<Item>& items, uint32_t leafSize) {
    nodes_.clear();
    order_.clear();
    if (items.empty()) return;
    // With a leaf size of 0 a single item would be split for ever, and an empty leaf's count of 0
    // would read as an inner node.
    leafSize = std::max<uint32_t>(leafSize, 1);
    const uint32_t count = uint32_t(items.size());
    // The items' centres, moved about with their numbers as the spans are split.
    struct Ref {
        float centre[3];
        uint32_t item;
    };
    std::vector<Ref> refs(count);
    for (uint32_t i = 0; i < count; ++i) {
        float lo[3], hi[3];
        ItemBox(items[i], lo, hi);
        for (int a = 0; a < 3; ++a)
            refs[i].centre[a] = Centre(lo, hi, a);
        refs[i].item = i;
    }
    std::vector<Halving> halving;
    halving.reserve(2 * (size_t(count) / leafSize + 1));
    struct Span {
        uint32_t node, begin, end;
    };
    std::vector<Span> spans{{0, 0, count}};
    halving.push_back({});
    while (!spans.empty()) {
        const Span s = spans.back();
        spans.pop_back();
        Halving& n = halving[s.node];
        n.first = s.begin;
        n.count = s.end - s.begin;
        if (n.count <= leafSize) continue;
        float clo[3] = {kInf, kInf, kInf}, chi[3] = {-kInf, -kInf, -kInf};
        for (uint32_t k = s.begin; k < s.end; ++k)
            for (int a = 0; a < 3; ++a) {
                clo[a] = std::min(clo[a], refs[k].centre[a]);
                chi[a] = std::max(chi[a], refs[k].centre[a]);
            }
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
        // At the middle of the centres' spread, or at their median when that leaves a side empty.
        const float middle = 0.5f * clo[axis] + 0.5f * chi[axis];
        Ref* const from = refs.data() + s.begin;
        Ref* const to = refs.data() + s.end;
        Ref* split =
            std::partition(from, to, [&](const Ref& r) { return r.centre[axis] < middle; });
        // Equal centres leave the left side empty: with all at 3 the middle is 3 and none lies
        // below it. The span holds at least two items, so cutting it by count fills both sides and
        // the splitting ends. Item numbers break ties, which settles who goes left.
        if (split == from || split == to) {
            split = from + (to - from) / 2;
            std::nth_element(from, split, to, [&](const Ref& x, const Ref& y) {
                return x.centre[axis] < y.centre[axis] ||
                       (x.centre[axis] == y.centre[axis] && x.item < y.item);
            });
        }
        const uint32_t mid = uint32_t(split - refs.data());
        const uint32_t first = uint32_t(halving.size());
        // The parent is finished before the two push_backs, which may move the array and leave n
        // dangling. The children go in side by side because one index stands for both.
        halving[s.node].first = first;
        halving[s.node].count = 0;
        halving.push_back({});
        halving.push_back({});
        spans.push_back({first + 1, mid, s.end});
        spans.push_back({first, s.begin, mid});
    }
    order_.resize(count);
    // Each split moves items only within its own span, so the runs recorded in the leaves still
    // hold for the final order.
    for (uint32_t i = 0; i < count; ++i)
        order_[i] = refs[i].item;
    // Bounds from the leaves up: children always come after their parent.
    for (size_t i = halving.size(); i-- > 0;) {
        Halving& n = halving[i];
        for (int a = 0; a < 3; ++a) {
            n.lo[a] = kInf;
            n.hi[a] = -kInf;
        }
        n.originPad = 0.0f;
        n.minItem = ~0u;
        const auto grow = [&](const float lo[3], const float hi[3], float pad, uint32_t least) {
            for (int a = 0; a < 3; ++a) {
                n.lo[a] = std::min(n.lo[a], lo[a]);
                n.hi[a] = std::max(n.hi[a], hi[a]);
            }
            n.originPad = std::max(n.originPad, pad);
            n.minItem = std::min(n.minItem, least);
        };
        if (n.count) {
            for (uint32_t k = n.first; k < n.first + n.count; ++k) {
                float lo[3], hi[3];
                ItemBox(items[order_[k]], lo, hi);
                grow(lo, hi, items[order_[k]].originPad, order_[k]);
            }
        } else {
            for (uint32_t c = n.first; c < n.first + 2; ++c)
                grow(halving[c].lo, halving[c].hi, halving[c].originPad, halving[c].minItem);
        }
    }

    // Four-wide: each node takes the halving's node's children, then, while a slot is free, the
    // children of the largest inner one in its place.
    nodes_.reserve(halving.size() / 2 + 1);
    struct Lay {
        uint32_t node, halving;
    };
    std::vector<Lay> lays{{0, 0}};
    nodes_.push_back({});
    while (!lays.empty()) {
        const Lay l = lays.back();
        lays.pop_back();
        uint32_t slots[kSlots];
        int used = 0;
        const Halving& top = halving[l.halving];
        if (top.count) {
            slots[used++] = l.halving; // a root that is a leaf
        } else {
            slots[used++] = top.first;
            slots[used++] = top.first + 1;
        }
        // Each round trades one inner slot for its two children. If A is the larger inner one of A
        // and B, the slots become A1, A2, B. It ends early when only leaves are left.
        while (used < kSlots) {
            int widest = -1;
            for (int k = 0; k < used; ++k)
                if (!halving[slots[k]].count &&
                    (widest < 0 || Extent(halving[slots[k]]) > Extent(halving[slots[widest]])))
                    widest = k;
            if (widest < 0) break;
            const uint32_t first = halving[slots[widest]].first;
            for (int k = used; k > widest + 1; --k)
                slots[k] = slots[k - 1];
            slots[widest] = first;
            slots[widest + 1] = first + 1;
            ++used;
        }
        // Filled as a local copy because the push_back below may move nodes_; it is stored by
        // index once complete.
        Node n;
        for (int k = 0; k < kSlots; ++k) {
            const bool inUse = k < used;
            const Halving& h = halving[inUse ? slots[k] : 0];
            for (int a = 0; a < 3; ++a) {
                n.lo[a][k] = inUse ? h.lo[a] : kInf;
                n.hi[a][k] = inUse ? h.hi[a] : -kInf;
            }
            n.originPad[k] = inUse ? h.originPad : 0.0f;
            n.minItem[k] = inUse ? h.minItem : ~0u;
            n.first[k] = inUse ? h.first : 0;
            n.count[k] = inUse ? h.count : 0;
            // An inner slot's `first` must change from an index into the halving to one into
            // nodes_. The empty node is added now to fix that index and is filled when its Lay is
            // popped. A leaf keeps its run in order_.
            if (inUse && !h.count) {
                n.count[k] = kInner;
                n.first[k] = uint32_t(nodes_.size());
                lays.push_back({n.first[k], slots[k]});
                nodes_.push_back({});
            }
        }
        nodes_[l.node] = n;
    }
}
