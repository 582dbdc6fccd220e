// Queries over an object's face tree (BoxTree): the nearest face along a ray and the faces whose
// boxes overlap a box. Each walk keeps its own stack, so walks on different threads never share
// state. Walks read the tree's flat layout (FlatBoxTree), so they see the corner positions as
// they were when the tree was built; a tree built by hand is laid out for the call.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSIBox.h"
#include "platform/types/OSIRay.h"
#include "scene/object/BoxTree.h"

// Ray against one triangle without tolerance: true for a crossing at t > 0 (t in units of the
// direction's length) inside or on the triangle's edges. Computed in doubles.
bool RayHitsTriangle(const OSIRay& ray, const OSIVector3& p0, const OSIVector3& p1,
                     const OSIVector3& p2, float* t);

struct RayPick {
    MeshFace* face = nullptr; // null when nothing is hit
    float t = 0.0f;
};

// The nearest face hit by the ray in a float-mode tree; of faces hit at the same t, the one a
// depth-first walk (first child before second, chain order) reaches first. Nothing for a
// double-mode tree.
RayPick BoxTreePickRay(const BoxTree* root, const OSIRay& ray);
// Tests only: whether picks run on 256-bit vectors where the processor has them (the default)
// or on 128-bit ones; the picks are the same.
void BoxTreePickOnWideVectorsForTesting(bool wide);
// The same over every face of a list, for trees not built and for checking.
RayPick FaceListPickRay(MeshFace* faces, const OSIRay& ray);
// Appends every face whose box overlaps the query box (touching counts), each once, in
// depth-first order; double-mode trees compare the double boxes.
void BoxTreeFacesInBox(const BoxTree* root, const OSIDoubleBox3& query,
                       std::vector<MeshFace*>* out);

// Depth-first walk over a tree with a fixed stack of kBoxTreeStackSize nodes: for each node that
// `enter(node)` accepts (the query touches its box), its children are pushed (first, then
// second; the last pushed is walked next) and `visit(face, node)` is called for every face on its
// chain until it returns true, which ends the walk (the result is then true). A full stack drops
// the subtree rather than overrun; the depth limit keeps it far off.
template <class Enter, class Visit>
bool BoxTreeWalkFacesUntil(const BoxTree* root, Enter&& enter, Visit&& visit) {
    const BoxTree* stack[kBoxTreeStackSize];
    int top = 0;
    for (const BoxTree* n = root; n; n = top > 0 ? stack[--top] : nullptr) {
        if (!enter(*n)) continue;
        if (n->first && top < kBoxTreeStackSize) stack[top++] = n->first;
        if (n->second && top < kBoxTreeStackSize) stack[top++] = n->second;
        for (MeshFace* f = n->faces; f; f = f->chain)
            if (visit(f, *n)) return true;
    }
    return false;
}

// The same walk over every face of the accepted nodes, `visit(face)` for each.
template <class Enter, class Visit>
void BoxTreeWalkFaces(const BoxTree* root, Enter&& enter, Visit&& visit) {
    BoxTreeWalkFacesUntil(root, enter, [&](MeshFace* f, const BoxTree&) {
        visit(f);
        return false;
    });
}
