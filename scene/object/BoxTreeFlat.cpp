// Laying a finished face tree out as a flat array of four-way nodes with its leaves' faces in
// runs and their corners in rows.
#include "scene/object/BoxTreeFlat.h"

#include <cmath>

#include "scene/object/BoxTree.h"

namespace {
// The walks widen boxes by this much so that rounding never drops a face lying on a box's surface.
double Margin(double lo, double hi) {
    return 1e-6 * (std::fabs(lo) + std::fabs(hi)) + 1e-9;
}

float Down(double x) {
    const float f = float(x);
    return double(f) > x ? std::nextafter(f, -HUGE_VALF) : f;
}

float Up(double x) {
    const float f = float(x);
    return double(f) < x ? std::nextafter(f, HUGE_VALF) : f;
}

void Widen(const double lo[3], const double hi[3], float out[6]) {
    for (int a = 0; a < 3; ++a) {
        const double m = Margin(lo[a], hi[a]);
        out[a] = Down(lo[a] - m);
        out[3 + a] = Up(hi[a] + m);
    }
}

void BoundsOf(const BoxTree* n, double lo[3], double hi[3]) {
    if (n->IsDouble()) {
        const OSIDoubleBox3& b = n->doubleBox;
        lo[0] = b.min.x, lo[1] = b.min.y, lo[2] = b.min.z;
        hi[0] = b.max.x, hi[1] = b.max.y, hi[2] = b.max.z;
    } else {
        const OSIBox3& b = n->box;
        lo[0] = b.min.x, lo[1] = b.min.y, lo[2] = b.min.z;
        hi[0] = b.max.x, hi[1] = b.max.y, hi[2] = b.max.z;
    }
}

// The surface measure the four-way nodes use to choose which slot to open: half the area.
double HalfArea(const BoxTree* n) {
    double lo[3], hi[3];
    BoundsOf(n, lo, hi);
    const double x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
    return x * y + y * z + z * x;
}

// The faces on the chains below n, counted so the arrays are sized once.
size_t CountFaces(const BoxTree* n) {
    size_t count = 0;
    for (; n; n = n->second) {
        for (const MeshFace* f = n->faces; f; f = f->chain)
            ++count;
        count += CountFaces(n->first);
    }
    return count;
}
} // namespace

FlatBoxTree::FlatBoxTree(const BoxTree* top) : isDouble(top->IsDouble()) {
    const size_t count = CountFaces(top);
    faces.reserve(count);
    if (!isDouble) corners.reserve(9 * count + 3);
    root = Lay(top, rootBox);
    if (!isDouble) corners.resize(corners.size() + 3, 0.0f); // room for a four-float read
}

FlatBoxRef FlatBoxTree::Lay(const BoxTree* n, float box[6]) {
    double lo[3], hi[3];
    BoundsOf(n, lo, hi);
    Widen(lo, hi, box);

    // A lone child (none remain after the collapse) stands in for its parent; its box lies within.
    if (!n->first != !n->second) return Lay(n->first ? n->first : n->second, box);

    FlatBoxRef ref;
    if (!n->first) {
        LayLeaf(n, &ref);
        return ref;
    }
    // The two children, then, while a slot is free, the largest inner one replaced by its own
    // two children in its place, so the slots keep the binary tree's depth-first order.
    const BoxTree* slot[kFlatBoxSlots] = {n->first, n->second};
    int used = 2;
    while (used < kFlatBoxSlots) {
        int open = -1;
        double largest = -1.0;
        for (int i = 0; i < used; ++i) {
            if (!slot[i]->first || !slot[i]->second) continue;
            const double a = HalfArea(slot[i]);
            if (a > largest) largest = a, open = i;
        }
        if (open < 0) break;
        const BoxTree* opened = slot[open];
        for (int i = used; i > open + 1; --i)
            slot[i] = slot[i - 1];
        slot[open] = opened->first;
        slot[open + 1] = opened->second;
        ++used;
    }
    ref.index = uint32_t(nodes.size());
    ref.count = FlatBoxRef::kInner;
    nodes.emplace_back();
    // Children are laid out after their parent and in slot order, so the face runs follow the
    // depth-first order. The vector may move while a child is laid out: fill in afterwards.
    FlatBoxNode made{};
    const float empty[6] = {HUGE_VALF, HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (int i = 0; i < kFlatBoxSlots; ++i)
        made.SetBox(i, empty);
    for (int i = 0; i < used; ++i) {
        float childBox[6];
        made.child[i] = Lay(slot[i], childBox);
        made.SetBox(i, childBox);
    }
    nodes[ref.index] = made;
    return ref;
}

void FlatBoxTree::LayLeaf(const BoxTree* n, FlatBoxRef* ref) {
    ref->index = uint32_t(faces.size());
    for (MeshFace* f = n->faces; f; f = f->chain)
        faces.push_back(f);
    ref->count = uint32_t(faces.size()) - ref->index;
    if (isDouble) return;
    const size_t count = ref->count;
    corners.resize(corners.size() + 9 * count);
    float* rows = corners.data() + 9 * size_t(ref->index);
    for (size_t i = 0; i < count; ++i) {
        const MeshFace* f = faces[ref->index + i];
        for (int k = 0; k < 3; ++k) {
            const OSIVector3& p = f->corner[k].vertex->position;
            rows[(3 * k) * count + i] = p.x;
            rows[(3 * k + 1) * count + i] = p.y;
            rows[(3 * k + 2) * count + i] = p.z;
        }
    }
}
