// Ray and box walks over the flat layout of the face tree, with explicit per-call stacks. The ray
// walk takes the nearer child first and skips every box that starts beyond the best hit so far;
// slab tests run in floats on outward-rounded boxes with one reciprocal per axis and ray, and a
// far bound enlarged by the rounding error of the test, so no box holding a hit is ever skipped.
#include "geometry/mesh/BoxTreeWalk.h"

#include <cfloat>
#include <cmath>
#include <new>
#include <optional>

namespace {
// A walk's pending work: a node or a leaf run, and for ray walks the t where the ray enters it.
struct Pending {
    uint32_t index, count; // a FlatBoxRef, kept trivial so the stack needs no initialisation
    float t;
};

// Each walk pushes at most one entry per level; the depth limit keeps that far below the stack
// size, and a full stack is refused rather than overrun.
class PendingStack {
public:
    bool Push(FlatBoxRef ref, float t) {
        if (top_ == kBoxTreeStackSize) return false;
        items_[top_++] = {ref.index, ref.count, t};
        return true;
    }
    bool Pop(Pending* out) {
        if (top_ == 0) return false;
        *out = items_[--top_];
        return true;
    }

private:
    Pending items_[kBoxTreeStackSize]; // written before read: no initialisation per walk
    int top_ = 0;
};

// The tree's own flat layout, or one laid out for this call for a tree built by hand.
class FlatOf {
public:
    explicit FlatOf(const BoxTree* root) {
        if (root->flat) {
            flat_ = root->flat.get();
            return;
        }
        try {
            flat_ = &local_.emplace(root);
        } catch (const std::bad_alloc&) {
        }
    }
    const FlatBoxTree* get() const { return flat_; }

private:
    std::optional<FlatBoxTree> local_;
    const FlatBoxTree* flat_ = nullptr;
};

// 1 + 2 x gamma(3): covers the rounding of a float slab distance (difference, product).
constexpr float kFarSlack = 1.0f + 2.0f * (3.0f * FLT_EPSILON * 0.5f) / (1.0f - 3.0f * FLT_EPSILON);
// The best hit's t grows by this before boxes are compared with it, as in the double walk.
constexpr float kLimitSlack = 1.0f + 2e-6f;

// Two floats worked on at once: one plane of a node's two boxes.
using Pair = float __attribute__((vector_size(8)));

Pair Load(const float* p) {
    Pair v;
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
            near_[a] = (side * 3 + a) * 2;
            far_[a] = ((1 - side) * 3 + a) * 2;
        }
    }

    // Whether the ray meets each of a node's two boxes for some t in [0, limit] (bit 0 the
    // first, bit 1 the second), and where it enters them. Along a zero direction component a box
    // plane through the origin gives NaN, which the comparisons leave out: the origin lies on
    // the slab, which holds.
    int Enter(const float bound[12], float limit, float enter[2]) const {
        Pair tn = {0.0f, 0.0f}, tf = {HUGE_VALF, HUGE_VALF};
        for (int a = 0; a < 3; ++a) {
            const Pair t0 = (Load(bound + near_[a]) - origin_[a]) * inverse_[a];
            const Pair t1 = (Load(bound + far_[a]) - origin_[a]) * inverse_[a];
            tn = t0 > tn ? t0 : tn;
            tf = t1 < tf ? t1 : tf;
        }
        enter[0] = tn[0];
        enter[1] = tn[1];
        const Pair top = tf * kFarSlack;
        return int(tn[0] <= top[0] && tn[0] <= limit) | int(tn[1] <= top[1] && tn[1] <= limit) << 1;
    }

private:
    float origin_[3];
    float inverse_[3];
    int near_[3];
    int far_[3];
};

// Moeller-Trumbore in doubles. The signs of u and v are settled before dividing: a quotient
// of these products cannot underflow to zero, so its sign is the numerator's over det's.
inline bool HitsTriangle(const OSIRay& ray, const OSIVector3& p0, const OSIVector3& p1,
                         const OSIVector3& p2, float* t) {
    const double e1[3] = {double(p1.x) - p0.x, double(p1.y) - p0.y, double(p1.z) - p0.z};
    const double e2[3] = {double(p2.x) - p0.x, double(p2.y) - p0.y, double(p2.z) - p0.z};
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                         d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (det == 0.0) return false; // parallel, or a degenerate triangle
    const double s[3] = {double(ray.origin.x) - p0.x, double(ray.origin.y) - p0.y,
                         double(ray.origin.z) - p0.z};
    const double un = s[0] * p[0] + s[1] * p[1] + s[2] * p[2];
    if (det > 0.0 ? un < 0.0 : un > 0.0) return false; // u < 0
    const double u = un / det;
    if (u > 1.0) return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                         s[0] * e1[1] - s[1] * e1[0]};
    const double vn = d[0] * q[0] + d[1] * q[1] + d[2] * q[2];
    if (det > 0.0 ? vn < 0.0 : vn > 0.0) return false; // v < 0
    const double v = vn / det;
    if (u + v > 1.0) return false;
    const double hit = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    if (!(hit > 0.0)) return false;
    *t = float(hit);
    return true;
}

bool Resolved(const MeshFace* f) {
    return f->corner[0].vertex && f->corner[1].vertex && f->corner[2].vertex;
}

void TryFace(MeshFace* f, const OSIRay& ray, RayPick* best) {
    if (!Resolved(f)) return;
    float t = 0.0f;
    if (HitsTriangle(ray, f->corner[0].vertex->position, f->corner[1].vertex->position,
                     f->corner[2].vertex->position, &t) &&
        (!best->face || t < best->t)) {
        best->face = f;
        best->t = t;
    }
}

OSIDoubleBox3 DoubleBox(const float b[6]) {
    OSIDoubleBox3 d;
    d.Set({b[0], b[1], b[2]}, {b[3], b[4], b[5]});
    return d;
}

OSIDoubleBox3 DoubleBox(const OSIBox3& b) {
    OSIDoubleBox3 d;
    d.Set({b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z});
    return d;
}
} // namespace

bool RayHitsTriangle(const OSIRay& ray, const OSIVector3& p0, const OSIVector3& p1,
                     const OSIVector3& p2, float* t) {
    return HitsTriangle(ray, p0, p1, p2, t);
}

RayPick BoxTreePickRay(const BoxTree* root, const OSIRay& ray) {
    RayPick best;
    if (!root) return best;
    const FlatOf layout(root);
    const FlatBoxTree* tree = layout.get();
    if (!tree || tree->isDouble) return best;

    const RaySlabs slabs(ray);
    float limit = FLT_MAX, enter[2];
    uint32_t bestAt = 0; // the best face's place in walk order, which settles ties of t
    FlatBoxNode top{};
    top.SetBox(0, tree->rootBox);
    top.SetBox(1, tree->rootBox);
    if (!slabs.Enter(top.bound, limit, enter)) return best;
    PendingStack stack;
    FlatBoxRef ref = tree->root;
    for (;;) {
        if (ref.IsInner()) {
            const FlatBoxNode& n = tree->nodes[ref.index];
            const int in = slabs.Enter(n.bound, limit, enter);
            if (in == 3) {
                const int nearer = enter[1] < enter[0] ? 1 : 0;
                if (!stack.Push(n.child[1 - nearer], enter[1 - nearer])) break;
                ref = n.child[nearer];
                continue;
            }
            if (in) {
                ref = n.child[in >> 1];
                continue;
            }
        } else {
            const FlatBoxCorners* c = tree->corners.data() + ref.index;
            for (uint32_t i = ref.index; i < ref.index + ref.count; ++i, ++c) {
                float t = 0.0f;
                if (!HitsTriangle(ray, c->p[0], c->p[1], c->p[2], &t)) continue;
                if (best.face && (t > best.t || (t == best.t && i > bestAt))) continue;
                best.face = tree->faces[i];
                best.t = t;
                bestAt = i;
                limit = t * kLimitSlack;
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

RayPick FaceListPickRay(MeshFace* faces, const OSIRay& ray) {
    RayPick best;
    for (MeshFace* f = faces; f; f = f->next)
        TryFace(f, ray, &best);
    return best;
}

void BoxTreeFacesInBox(const BoxTree* root, const OSIDoubleBox3& query,
                       std::vector<MeshFace*>* out) {
    if (!root) return;
    const FlatOf layout(root);
    const FlatBoxTree* tree = layout.get();
    if (!tree || !DoubleBox(tree->rootBox).Overlaps(query)) return;
    PendingStack stack;
    FlatBoxRef ref = tree->root;
    for (;;) {
        if (ref.IsInner()) {
            const FlatBoxNode& n = tree->nodes[ref.index];
            float box[6];
            n.GetBox(0, box);
            const bool in0 = DoubleBox(box).Overlaps(query);
            n.GetBox(1, box);
            const bool in1 = DoubleBox(box).Overlaps(query);
            if (in1 && in0 && !stack.Push(n.child[1], 0.0f)) break;
            if (in0 || in1) {
                ref = n.child[in0 ? 0 : 1];
                continue;
            }
        } else {
            for (uint32_t i = ref.index; i < ref.index + ref.count; ++i) {
                MeshFace* f = tree->faces[i];
                OSIDoubleBox3 b;
                if (tree->isDouble) {
                    if (!Resolved(f)) continue;
                    b = f->GetDoubleBounds();
                } else {
                    const FlatBoxCorners& c = tree->corners[i];
                    b = DoubleBox(TriangleBounds(c.p[0], c.p[1], c.p[2]));
                }
                if (b.Overlaps(query)) out->push_back(f);
            }
        }
        Pending next{};
        if (!stack.Pop(&next)) break;
        ref = {next.index, next.count};
    }
}
