// Laying a finished face tree out as a flat node array with its leaves' faces in runs.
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
} // namespace

FlatBoxTree::FlatBoxTree(const BoxTree* top) : isDouble(top->IsDouble()) {
    root = Lay(top, rootBox);
}

FlatBoxRef FlatBoxTree::Lay(const BoxTree* n, float box[6]) {
    double lo[3], hi[3];
    if (isDouble) {
        const OSIDoubleBox3& b = n->doubleBox;
        lo[0] = b.min.x, lo[1] = b.min.y, lo[2] = b.min.z;
        hi[0] = b.max.x, hi[1] = b.max.y, hi[2] = b.max.z;
    } else {
        const OSIBox3& b = n->box;
        lo[0] = b.min.x, lo[1] = b.min.y, lo[2] = b.min.z;
        hi[0] = b.max.x, hi[1] = b.max.y, hi[2] = b.max.z;
    }
    Widen(lo, hi, box);

    // A lone child (none remain after the collapse) stands in for its parent; its box lies within.
    if (!n->first != !n->second) return Lay(n->first ? n->first : n->second, box);

    FlatBoxRef ref;
    if (!n->first) {
        ref.index = uint32_t(faces.size());
        for (MeshFace* f = n->faces; f; f = f->chain) {
            faces.push_back(f);
            if (!isDouble) {
                corners.push_back({{f->corner[0].vertex->position, f->corner[1].vertex->position,
                                    f->corner[2].vertex->position}});
            }
        }
        ref.count = uint32_t(faces.size()) - ref.index;
        return ref;
    }
    ref.index = uint32_t(nodes.size());
    ref.count = FlatBoxRef::kInner;
    nodes.emplace_back();
    // Children are laid out after their parent and first before second, so the face runs follow
    // the depth-first order. The vector may move while a child is laid out: fill in afterwards.
    FlatBoxNode made{};
    float childBox[6];
    made.child[0] = Lay(n->first, childBox);
    made.SetBox(0, childBox);
    made.child[1] = Lay(n->second, childBox);
    made.SetBox(1, childBox);
    nodes[ref.index] = made;
    return ref;
}
