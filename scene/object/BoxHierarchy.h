// BoxHierarchy: a bounding-volume hierarchy over numbered items' boxes (the objects of a scene,
// the triangles of an object), built by halving each node's items at the median of their centres
// along the axis on which the centres spread widest, then laid out four-wide: a node holds the
// boxes of up to four nodes of the halving (its children, or grandchildren in place of the larger
// children), which one ray meets together. Every slot keeps the union of its items' boxes, the
// least item number below it and the largest origin pad of its items. Rays meet each box widened
// by its pad times the largest coordinate of the ray's origin: the items' owners size their boxes
// and pads so that the widened box holds every point their own float tests can accept, with room
// to spare for the rounding here. So no walk drops an item such a test would take, nor passes over
// a slot whose items could be hit nearer than the walk's limit.
#pragma once
#include <cstdint>
#include <vector>

class BoxHierarchy {
public:
    struct Item {
        float lo[3], hi[3]; // a coordinate that is not a number makes the box the whole space
        float originPad;    // widening per unit of the ray origin's largest coordinate
    };
    static constexpr int kSlots = 4;
    static constexpr uint32_t kInner = 0xFFFFFFFFu;
    // Bounds by axis and slot; an unused slot has an empty box (no ray meets it). A slot is an
    // inner node (count kInner, `first` its index) or a run of `count` items from order[first].
    struct alignas(64) Node {
        float lo[3][kSlots], hi[3][kSlots];
        float originPad[kSlots];
        uint32_t minItem[kSlots];
        uint32_t first[kSlots];
        uint32_t count[kSlots];
    };
    // A ray made ready for the box tests.
    struct Ray {
        Ray(const float origin[3], const float direction[3]);
        float o[3], inv[3];
        bool negative[3];  // the direction's sign bit on each axis
        float originScale; // the largest magnitude of the origin's coordinates
    };

    // Items are numbered by their place in `items`; runs hold at most `leafSize` of them.
    // Throws std::bad_alloc when memory runs out.
    void Build(const std::vector<Item>& items, uint32_t leafSize);
    void Clear();
    bool Empty() const { return nodes_.empty(); }

    // The slots of the node whose widened boxes the ray (t >= 0) meets, as bits, with where it
    // comes into each (0 for an origin inside). The widening is far above the rounding of these
    // float steps.
    static int Enter(const Ray& ray, const Node& node, float entry[kSlots]);

    // Visits the items whose boxes the ray meets, nearer boxes first: visit(item, entry). Slots
    // the ray enters beyond *limit are left out; a visit may lower *limit.
    template <class Visit>
    void WalkNearestFirst(const Ray& ray, const float* limit, Visit&& visit) const;

    // Visits the items whose boxes the ray meets, lower numbers first where the tree allows, until
    // visit(item) answers true; from then on only items numbered below the last such item are
    // visited. Answers that last item, or -1: the least numbered item that answers true.
    template <class Visit> int64_t FirstInOrder(const Ray& ray, Visit&& visit) const;

private:
    // Slots waiting in a walk. Nesting boxes can make the tree as deep as the float range allows,
    // far past log4(count), so past its fixed part the stack goes on on the heap.
    template <class Entry> class WalkStack {
    public:
        bool Empty() const { return top_ == 0; }
        void Push(const Entry& e) {
            if (top_ < kFixed)
                fixed_[top_] = e;
            else
                more_.push_back(e);
            ++top_;
        }
        Entry Pop() {
            if (--top_ < kFixed) return fixed_[top_];
            const Entry e = more_.back();
            more_.pop_back();
            return e;
        }

    private:
        static constexpr int kFixed = 192; // three slots a level wait: enough for most trees
        Entry fixed_[kFixed];
        std::vector<Entry> more_;
        int top_ = 0;
    };
    // A slot waiting on the stack, with the key it was ranked by.
    template <class Key> struct Pending {
        uint32_t first, count;
        Key key;
    };
    // Pushes the node's slots that `wanted(slot)` accepts, ranked by key(slot): the least comes
    // off the stack first.
    template <class Key, class Wanted, class KeyOf>
    static void PushRanked(const Node& n, Wanted&& wanted, KeyOf&& key,
                           WalkStack<Pending<Key>>& stack) {
        Pending<Key> met[kSlots];
        int m = 0;
        for (int s = 0; s < kSlots; ++s) {
            if (!wanted(s)) continue;
            const Pending<Key> q{n.first[s], n.count[s], key(s)};
            int j = m++;
            for (; j > 0 && met[j - 1].key < q.key; --j)
                met[j] = met[j - 1];
            met[j] = q;
        }
        for (int j = 0; j < m; ++j)
            stack.Push(met[j]);
    }

    std::vector<Node> nodes_; // the root first
    std::vector<uint32_t> order_;
};

template <class Visit>
void BoxHierarchy::WalkNearestFirst(const Ray& ray, const float* limit, Visit&& visit) const {
    if (nodes_.empty()) return;
    WalkStack<Pending<float>> stack;
    stack.Push({0, kInner, 0.0f});
    while (!stack.Empty()) {
        const Pending<float> p = stack.Pop();
        if (p.key > *limit) continue;
        if (p.count != kInner) {
            for (uint32_t k = 0; k < p.count; ++k)
                visit(order_[p.first + k], p.key);
            continue;
        }
        const Node& n = nodes_[p.first];
        float entry[kSlots];
        const int hits = Enter(ray, n, entry);
        PushRanked<float>(
            n, [&](int s) { return (hits >> s & 1) != 0; }, [&](int s) { return entry[s]; }, stack);
    }
}

template <class Visit> int64_t BoxHierarchy::FirstInOrder(const Ray& ray, Visit&& visit) const {
    int64_t found = -1;
    if (nodes_.empty()) return found;
    const auto before = [&](uint32_t item) { return found < 0 || int64_t(item) < found; };
    WalkStack<Pending<uint32_t>> stack; // keyed by the least item below
    stack.Push({0, kInner, 0});
    while (!stack.Empty()) {
        const Pending<uint32_t> p = stack.Pop();
        if (!before(p.key)) continue;
        if (p.count != kInner) {
            for (uint32_t k = 0; k < p.count; ++k) {
                const uint32_t item = order_[p.first + k];
                if (before(item) && visit(item)) found = item;
            }
            continue;
        }
        const Node& n = nodes_[p.first];
        float entry[kSlots];
        const int hits = Enter(ray, n, entry);
        PushRanked<uint32_t>(
            n, [&](int s) { return (hits >> s & 1) != 0 && before(n.minItem[s]); },
            [&](int s) { return n.minItem[s]; }, stack);
    }
    return found;
}
