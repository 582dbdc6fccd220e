// The ray pick over the flat layout of the face tree. The walk takes the nearest entered slot
// first and skips every box that starts beyond the best hit so far; slab tests run on a node's
// four boxes at once in floats, on outward-rounded boxes with one reciprocal per axis and ray,
// and a far bound enlarged by the rounding error of the test, so no box holding a hit is ever
// skipped. A leaf's faces are tested a few at a time, one per lane, with the triangle test's own
// operations: its products screen them first, and only when one is left are its quotients taken;
// ties of t go to the face first in walk order, whatever order the walk reaches them in. Where
// the processor has them, the walk runs on 256-bit vectors (four faces at a time); the results
// are the same to the bit.
#include <cfloat>
#include <cmath>

#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/mesh/BoxTreeWalkStack.h"
#include "geometry/mesh/RayTriangle.h"
#include "platform/types/OSICpu.h"

namespace {
using boxtreewalk::FlatOf;
using boxtreewalk::Pending;
using boxtreewalk::PendingStack;

// 1 + 2 x gamma(3): covers the rounding of a float slab distance (difference, product).
constexpr float kFarSlack = 1.0f + 2.0f * (3.0f * FLT_EPSILON * 0.5f) / (1.0f - 3.0f * FLT_EPSILON);
// The best hit's t grows by this before boxes are compared with it, as in the double walk.
constexpr float kLimitSlack = 1.0f + 2e-6f;

// Four floats worked on at once: one plane of a node's four boxes.
using Float4 = float __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
    Float4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

class RaySlabs {
public:
    explicit RaySlabs(const OSIRay& ray) {
        const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        for (int a = 0; a < 3; ++a) {
            origin_[a] = o[a];
            inverse_[a] = 1.0f / d[a]; // +-infinity along a zero component
            const int side = std::signbit(inverse_[a]) ? 1 : 0;
            near_[a] = (side * 3 + a) * kFlatBoxSlots;
            far_[a] = ((1 - side) * 3 + a) * kFlatBoxSlots;
        }
    }

    // Whether the ray meets each of a node's boxes for some t in [0, limit] (bit k for slot k),
    // and where it enters them. Along a zero direction component a box plane through the origin
    // gives NaN, which the comparisons leave out: the origin lies on the slab, which holds. An
    // unused slot's empty box gives +infinity in and -infinity out.
    [[gnu::always_inline]] int Enter(const float bound[6 * kFlatBoxSlots], float limit,
                                     Float4* enter) const {
        // max(a, b) is a > b ? a : b and min(a, b) a < b ? a : b, so a NaN in a is left out.
        Float4 tn = {0.0f, 0.0f, 0.0f, 0.0f};
        Float4 tf = {HUGE_VALF, HUGE_VALF, HUGE_VALF, HUGE_VALF};
        for (int a = 0; a < 3; ++a) {
            const Float4 t0 = (Load4(bound + near_[a]) - origin_[a]) * inverse_[a];
            const Float4 t1 = (Load4(bound + far_[a]) - origin_[a]) * inverse_[a];
            tn = __builtin_ia32_maxps(t0, tn);
            tf = __builtin_ia32_minps(t1, tf);
        }
        *enter = tn;
        // Neither side is NaN, so one bound serves for both tests.
        const Float4 out = __builtin_ia32_minps(tf * kFarSlack, Float4{limit, limit, limit, limit});
        return __builtin_ia32_movmskps(Float4(tn <= out));
    }

    // The same for one box (min x, y, z, max x, y, z) and no limit, one lane's work.
    bool EntersBox(const float box[6]) const {
        float tn = 0.0f, tf = HUGE_VALF;
        for (int a = 0; a < 3; ++a) {
            const float t0 = (box[near_[a] / kFlatBoxSlots] - origin_[a]) * inverse_[a];
            const float t1 = (box[far_[a] / kFlatBoxSlots] - origin_[a]) * inverse_[a];
            tn = t0 > tn ? t0 : tn;
            tf = t1 < tf ? t1 : tf;
        }
        return tn <= tf * kFarSlack && tn <= FLT_MAX;
    }

private:
    float origin_[3];
    float inverse_[3];
    int near_[3];
    int far_[3];
};

// Asks for the cache lines of a slot the walk has entered: a node's two, or the first few of a
// leaf's rows, so that the slots pushed for later arrive while the nearest is walked.
[[gnu::always_inline]] inline void Prefetch(const FlatBoxTree& tree, FlatBoxRef ref) {
    if (ref.IsInner()) {
        const char* at = reinterpret_cast<const char*>(tree.nodes.data() + ref.index);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
        return;
    }
    const char* at = reinterpret_cast<const char*>(tree.Rows(ref));
    const uint32_t bytes = 9 * sizeof(float) * (ref.count < 8 ? ref.count : 8);
    for (uint32_t b = 0; b < bytes; b += 64)
        __builtin_prefetch(at + b);
}

// Whether the tree is too large to stay in a core's own cache between picks, so that asking for
// the slots ahead is worth its instructions.
constexpr size_t kNearBytes = size_t(512) << 10;
bool Far(const FlatBoxTree& tree) {
    return tree.nodes.size() * sizeof(FlatBoxNode) + tree.corners.size() * sizeof(float) >
           kNearBytes;
}

// Moves to the nearest of a node's entered slots (in, a mask of at least one) and pushes the
// others farthest first; false when the stack is full. Entry ts are never negative, so their
// bits order as they do, and a slot rides in the two low bits of a sort key: keys that tie
// there come from ts a few units apart in the last place, whose order does not matter.
[[gnu::always_inline]] inline bool Descend(const FlatBoxNode& n, int in, const Float4& enter,
                                           PendingStack* stack, FlatBoxRef* ref) {
    const int first = __builtin_ctz(unsigned(in));
    in &= in - 1;
    if (!in) {
        *ref = n.child[first];
        return true;
    }
    uint32_t bits[kFlatBoxSlots];
    __builtin_memcpy(bits, &enter, sizeof bits);
    const auto key = [&](int slot) { return (bits[slot] & ~3u) | uint32_t(slot); };
    const auto order = [](uint32_t& a, uint32_t& b) {
        const uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
        a = lo, b = hi;
    };
    uint32_t k[kFlatBoxSlots] = {key(first), key(__builtin_ctz(unsigned(in))), ~0u, ~0u};
    in &= in - 1;
    order(k[0], k[1]);
    if (in) {
        k[2] = key(__builtin_ctz(unsigned(in)));
        in &= in - 1;
        if (in) k[3] = key(__builtin_ctz(unsigned(in)));
        order(k[2], k[3]);
        order(k[0], k[2]);
        order(k[1], k[3]);
        order(k[1], k[2]);
    }
    for (int i = kFlatBoxSlots - 1; i > 0; --i) {
        if (k[i] == ~0u) continue;
        if (!stack->Push(n.child[k[i] & 3], enter[k[i] & 3])) return false;
    }
    *ref = n.child[k[0] & 3];
    return true;
}

// The walk, screening D's lane count of faces at a time.
template <class D>
[[gnu::always_inline]] inline RayPick Pick(const FlatBoxTree& tree, const OSIRay& ray) {
    constexpr uint32_t kLanes = raytriangle::Lanes<D>::kCount;
    RayPick best;
    // An inner root's own slot test turns a ray that misses the object away as its box test
    // would; a leaf root has no slots, so its box is tested.
    const RaySlabs slabs(ray);
    if (!tree.root.IsInner() && !slabs.EntersBox(tree.rootBox)) return best;
    // The ray in every lane, for the triangle tests.
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    D origin[3], direction[3];
    for (int a = 0; a < 3; ++a) {
        for (uint32_t l = 0; l < kLanes; ++l)
            origin[a][l] = o[a], direction[a][l] = d[a];
    }
    float limit = FLT_MAX;
    uint32_t bestAt = 0; // the best face's place in walk order, which settles ties of t
    PendingStack stack;
    const bool far = Far(tree);
    FlatBoxRef ref = tree.root;
    for (;;) {
        if (ref.IsInner()) {
            const FlatBoxNode& n = tree.nodes[ref.index];
            Float4 enter;
            const int in = slabs.Enter(n.bound, limit, &enter);
            if (in) {
                for (int m = far ? in : 0; m; m &= m - 1)
                    Prefetch(tree, n.child[__builtin_ctz(unsigned(m))]);
                if (!Descend(n, in, enter, &stack, &ref)) break;
                continue;
            }
        } else {
            const float* rows = tree.Rows(ref);
            for (uint32_t i = 0; i < ref.count; i += kLanes) {
                float t[kLanes];
                int lanes = raytriangle::HitsInLanes<D>(origin, direction, rows + i, ref.count, t);
                if (ref.count - i < kLanes) lanes &= (1 << (ref.count - i)) - 1;
                // In lane order, which is walk order, so the tie rule holds within the group.
                for (; lanes; lanes &= lanes - 1) {
                    const int lane = __builtin_ctz(unsigned(lanes));
                    const uint32_t at = ref.index + i + uint32_t(lane);
                    if (best.face && (t[lane] > best.t || (t[lane] == best.t && at > bestAt)))
                        continue;
                    best.face = tree.faces[at];
                    best.t = t[lane];
                    bestAt = at;
                    limit = t[lane] * kLimitSlack;
                }
            }
        }
        Pending next{};
        bool more = false;
        while (!more && stack.Pop(&next))
            more = next.t <= limit;
        if (!more) break;
        ref = {next.index, next.count};
    }
    return best;
}

RayPick PickOn128(const FlatBoxTree& tree, const OSIRay& ray) {
    return Pick<raytriangle::Double2>(tree, ray);
}

[[gnu::target("avx2")]] RayPick PickOn256(const FlatBoxTree& tree, const OSIRay& ray) {
    return Pick<raytriangle::Double4>(tree, ray);
}

bool& Wide() {
    static bool wide = OSIHasAVX2();
    return wide;
}
} // namespace

void BoxTreePickOnWideVectorsForTesting(bool wide) {
    Wide() = wide && OSIHasAVX2();
}

RayPick BoxTreePickRay(const BoxTree* root, const OSIRay& ray) {
    if (!root) return {};
    const FlatOf layout(root);
    const FlatBoxTree* tree = layout.get();
    if (!tree || tree->isDouble) return {};
    return Wide() ? PickOn256(*tree, ray) : PickOn128(*tree, ray);
}
