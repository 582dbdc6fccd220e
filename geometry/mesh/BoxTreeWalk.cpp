// Ray and box walks over the face tree with explicit per-call stacks.
#include "geometry/mesh/BoxTreeWalk.h"

#include <cmath>
#include <utility>

namespace {
// Each walk pushes at most one node per level above the one it works on; the depth limit keeps
// that far below the stack size, and a full stack is refused rather than overrun.
class NodeStack {
public:
    bool Push(const BoxTree* n) {
        if (!n) return true;
        if (top_ == kBoxTreeStackSize) return false;
        nodes_[top_++] = n;
        return true;
    }
    const BoxTree* Pop() { return top_ > 0 ? nodes_[--top_] : nullptr; }

private:
    const BoxTree* nodes_[kBoxTreeStackSize];
    int top_ = 0;
};

// Slab test of the ray against a slightly widened box for t in [0, limit]: the widening keeps
// rounding from dropping a face that lies on the box's surface.
bool RayMeetsBox(const OSIRay& ray, const OSIBox3& box, double limit) {
    const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double lo[3] = {box.min.x, box.min.y, box.min.z};
    const double hi[3] = {box.max.x, box.max.y, box.max.z};
    double t0 = 0.0, t1 = limit;
    for (int a = 0; a < 3; ++a) {
        const double eps = 1e-6 * (std::fabs(lo[a]) + std::fabs(hi[a])) + 1e-9;
        const double l = lo[a] - eps, h = hi[a] + eps;
        if (d[a] == 0.0) {
            if (o[a] < l || o[a] > h) return false;
            continue;
        }
        double ta = (l - o[a]) / d[a], tb = (h - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        if (ta > t0) t0 = ta;
        if (tb < t1) t1 = tb;
        if (t0 > t1) return false;
    }
    return true;
}

bool Resolved(const MeshFace* f) {
    return f->corner[0].vertex && f->corner[1].vertex && f->corner[2].vertex;
}

void TryFace(MeshFace* f, const OSIRay& ray, RayPick* best) {
    if (!Resolved(f)) return;
    float t = 0.0f;
    if (RayHitsTriangle(ray, f->corner[0].vertex->position, f->corner[1].vertex->position,
                        f->corner[2].vertex->position, &t) &&
        (!best->face || t < best->t)) {
        best->face = f;
        best->t = t;
    }
}
} // namespace

bool RayHitsTriangle(const OSIRay& ray, const OSIVector3& p0, const OSIVector3& p1,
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
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    if (u < 0.0 || u > 1.0) return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                         s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    if (v < 0.0 || u + v > 1.0) return false;
    const double hit = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    if (!(hit > 0.0)) return false;
    *t = float(hit);
    return true;
}

RayPick BoxTreePickRay(const BoxTree* root, const OSIRay& ray) {
    RayPick best;
    NodeStack stack;
    for (const BoxTree* n = root; n; n = stack.Pop()) {
        const double limit = best.face ? double(best.t) * (1.0 + 1e-6) : HUGE_VAL;
        if (!n->faces && !n->first && !n->second) continue;
        if (!RayMeetsBox(ray, n->box, limit)) continue;
        for (MeshFace* f = n->faces; f; f = f->chain)
            TryFace(f, ray, &best);
        if (!stack.Push(n->second) || !stack.Push(n->first)) break;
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
    auto widen = [](const OSIBox3& b) {
        OSIDoubleBox3 d;
        d.Set({b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z});
        return d;
    };
    NodeStack stack;
    for (const BoxTree* n = root; n; n = stack.Pop()) {
        const bool isDouble = n->IsDouble();
        if (!(isDouble ? n->doubleBox : widen(n->box)).Overlaps(query)) continue;
        for (MeshFace* f = n->faces; f; f = f->chain) {
            if (!Resolved(f)) continue;
            const OSIDoubleBox3 b = isDouble ? f->GetDoubleBounds() : widen(f->GetBounds());
            if (b.Overlaps(query)) out->push_back(f);
        }
        if (!stack.Push(n->second) || !stack.Push(n->first)) break;
    }
}
