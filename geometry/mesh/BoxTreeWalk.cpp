// The box walk over the flat layout of the face tree, with an explicit per-call stack, and the
// plain ray test over a face list.
#include "geometry/mesh/BoxTreeWalk.h"

#include "geometry/mesh/BoxTreeWalkStack.h"
#include "geometry/mesh/RayTriangle.h"

namespace {
using boxtreewalk::FlatOf;
using boxtreewalk::Pending;
using boxtreewalk::PendingStack;

// A face may have corners not yet tied to a vertex. Callers that read positions through the face
// test this first and pass over such a face.
bool Resolved(const MeshFace* f) {
    return f->corner[0].vertex && f->corner[1].vertex && f->corner[2].vertex;
}

// The strict comparison leaves a tie of t with the face tried first, and testing `best->face` lets
// the first hit in whatever t `best` starts with.
void TryFace(MeshFace* f, const OSIRay& ray, RayPick* best) {
    if (!Resolved(f)) return;
    float t = 0.0f;
    if (raytriangle::Hits(ray, f->corner[0].vertex->position, f->corner[1].vertex->position,
                          f->corner[2].vertex->position, &t) &&
        (!best->face || t < best->t)) {
        best->face = f;
        best->t = t;
    }
}

// Widening a float to a double is exact, so the overlap test compares the very bounds that the
// flat layout stores.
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
    return raytriangle::Hits(ray, p0, p1, p2, t);
}

// Ties go to the earlier face in `next` order, so on equal t this can name another face than
// BoxTreePickRay, which goes by walk order. An empty list gives a pick with a null face.
RayPick FaceListPickRay(MeshFace* faces, const OSIRay& ray) {
    RayPick best;
    for (MeshFace* f = faces; f; f = f->next)
        TryFace(f, ray, &best);
    return best;
}

void BoxTreeFacesInBox(const BoxTree* root, const OSIDoubleBox3& query,
                       std::vector<MeshFace*>* out) {
    if (!root) return;
    // `layout` may own the tree it hands out, so it has to stay in scope for the whole walk.
    const FlatOf layout(root);
    const FlatBoxTree* tree = layout.get();
    // The layout is null when memory for a per-call one ran out, and then nothing is appended. The
    // root box is tested here because a leaf root has no parent slot to test it.
    if (!tree || !DoubleBox(tree->rootBox).Overlaps(query)) return;
    PendingStack stack;
    FlatBoxRef ref = tree->root;
    for (;;) {
        if (ref.IsInner()) {
            const FlatBoxNode& n = tree->nodes[ref.index];
            int in = 0;
            for (int k = 0; k < kFlatBoxSlots; ++k) {
                if (!n.child[k].count) continue; // unused
                float box[6];
                n.GetBox(k, box);
                if (DoubleBox(box).Overlaps(query)) in |= 1 << k;
            }
            if (in) {
                // Walked in slot order: the later slots are pushed last first.
                bool full = false;
                // With `in` = 1011 in binary, slot 3 is pushed, then slot 1, and slot 0 is walked
                // at once; popping then gives 1 before 3. The t of 0 is only a filler, as this
                // walk never reads it.
                for (int k = kFlatBoxSlots - 1; k > __builtin_ctz(unsigned(in)) && !full; --k)
                    full = (in >> k & 1) && !stack.Push(n.child[k], 0.0f);
                // A refused push ends the whole walk, and the faces appended so far stay in `out`.
                if (full) break;
                ref = n.child[__builtin_ctz(unsigned(in))];
                continue;
            }
        } else {
            for (uint32_t i = 0; i < ref.count; ++i) {
                MeshFace* f = tree->faces[ref.index + i];
                OSIDoubleBox3 b;
                // In double mode the bounds come from the face itself, hence the check of its
                // corners; otherwise they are rebuilt from the corners stored in the layout.
                if (tree->isDouble) {
                    if (!Resolved(f)) continue;
                    b = f->GetDoubleBounds();
                } else {
                    b = DoubleBox(TriangleBounds(tree->Corner(ref, i, 0), tree->Corner(ref, i, 1),
                                                 tree->Corner(ref, i, 2)));
                }
                if (b.Overlaps(query)) out->push_back(f);
            }
        }
        // Reached after a leaf or after a node with no overlapping slot; an empty stack means the
        // walk is done.
        Pending next{};
        if (!stack.Pop(&next)) break;
        ref = {next.index, next.count};
    }
}
