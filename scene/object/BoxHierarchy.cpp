#include "scene/object/BoxHierarchy.h"

#include <algorithm>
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
    const float c = 0.5f * lo[axis] + 0.5f * hi[axis];
    return std::isnan(c) ? 0.0f : c;
}

} // namespace

BoxHierarchy::Ray::Ray(const float origin[3], const float direction[3]) {
    originScale = 0.0;
    for (int a = 0; a < 3; ++a) {
        o[a] = origin[a];
        d[a] = direction[a];
        inv[a] = 1.0 / d[a];
        originScale = std::max(originScale, std::fabs(o[a]));
    }
    if (std::isnan(originScale)) originScale = std::numeric_limits<double>::infinity();
}

bool BoxHierarchy::Enter(const Ray& r, const Node& n, double* entry) {
    const double pad = double(n.originPad) * r.originScale;
    double t0 = 0.0, t1 = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        const double lo = double(n.lo[a]) - pad, hi = double(n.hi[a]) + pad;
        if (lo > hi) return false; // a node of empty boxes only
        if (r.d[a] == 0.0 || std::isnan(r.d[a])) {
            if (r.o[a] < lo || r.o[a] > hi) return false;
            continue;
        }
        double ta = (lo - r.o[a]) * r.inv[a], tb = (hi - r.o[a]) * r.inv[a];
        if (ta > tb) std::swap(ta, tb);
        // A slab without width at infinity gives no number: it does not narrow the span.
        if (ta > t0) t0 = ta;
        if (tb < t1) t1 = tb;
        if (t0 > t1) return false;
    }
    *entry = t0;
    return true;
}

void BoxHierarchy::Clear() {
    nodes_.clear();
    nodes_.shrink_to_fit();
    order_.clear();
    order_.shrink_to_fit();
}

size_t BoxHierarchy::Bytes() const {
    return nodes_.capacity() * sizeof(Node) + order_.capacity() * sizeof(uint32_t);
}

void BoxHierarchy::Build(const std::vector<Item>& items, uint32_t leafSize) {
    nodes_.clear();
    order_.clear();
    if (items.empty()) return;
    leafSize = std::max<uint32_t>(leafSize, 1);
    const uint32_t count = uint32_t(items.size());
    order_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        order_[i] = i;
    nodes_.reserve(2 * (size_t(count) / leafSize + 1));
    std::vector<float> centres(3 * size_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        float lo[3], hi[3];
        ItemBox(items[i], lo, hi);
        for (int a = 0; a < 3; ++a)
            centres[3 * size_t(i) + size_t(a)] = Centre(lo, hi, a);
    }
    struct Span {
        uint32_t node, begin, end;
    };
    std::vector<Span> spans{{0, 0, count}};
    nodes_.push_back({});
    while (!spans.empty()) {
        const Span s = spans.back();
        spans.pop_back();
        Node n{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}, 0.0f, ~0u, s.begin, 0};
        float clo[3] = {kInf, kInf, kInf}, chi[3] = {-kInf, -kInf, -kInf};
        for (uint32_t k = s.begin; k < s.end; ++k) {
            const Item& item = items[order_[k]];
            float lo[3], hi[3];
            ItemBox(item, lo, hi);
            for (int a = 0; a < 3; ++a) {
                n.lo[a] = std::min(n.lo[a], lo[a]);
                n.hi[a] = std::max(n.hi[a], hi[a]);
                const float c = centres[3 * size_t(order_[k]) + size_t(a)];
                clo[a] = std::min(clo[a], c);
                chi[a] = std::max(chi[a], c);
            }
            n.originPad = std::max(n.originPad, item.originPad);
            n.minItem = std::min(n.minItem, order_[k]);
        }
        if (s.end - s.begin <= leafSize) {
            n.count = s.end - s.begin;
            nodes_[s.node] = n;
            continue;
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
        const uint32_t mid = s.begin + (s.end - s.begin) / 2;
        std::nth_element(order_.begin() + s.begin, order_.begin() + mid, order_.begin() + s.end,
                         [&](uint32_t x, uint32_t y) {
                             const float cx = centres[3 * size_t(x) + size_t(axis)];
                             const float cy = centres[3 * size_t(y) + size_t(axis)];
                             return cx < cy || (cx == cy && x < y);
                         });
        n.first = uint32_t(nodes_.size());
        nodes_[s.node] = n;
        nodes_.push_back({});
        nodes_.push_back({});
        spans.push_back({n.first + 1, mid, s.end});
        spans.push_back({n.first, s.begin, mid});
    }
}
