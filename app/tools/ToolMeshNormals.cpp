// The tools' normal update after a local edit: faces that touch a marked vertex get a fresh unit
// normal (zero when degenerate), then each marked vertex the normalised sum of its ring's face
// normals. One pass over the faces, one over the vertices, no allocation.
#include <cmath>

#include "app/tools/Tool.h"
#include "scene/object/Object.h"

namespace {
// The ring link to follow after a face: tag 1 corner 0, tag 2 corner 1, any other tag corner 2.
TaggedFace NextInRing(TaggedFace h) {
    const uintptr_t tag = h & 3;
    return RingFace(h)->ring[tag == 1 ? 0 : tag == 2 ? 1 : 2];
}
} // namespace

void Tool::ClearVertexFlags(Object* mesh) {
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->scratch = 0;
}

void Tool::RecomputeMeshNormals(Object* mesh) {
    if (!mesh) return;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        const MeshVertex* c0 = f->corner[0].vertex;
        const MeshVertex* c1 = f->corner[1].vertex;
        const MeshVertex* c2 = f->corner[2].vertex;
        // A corner left unresolved by a damaged record has no position.
        if (!c0 || !c1 || !c2) continue;
        if ((c0->scratch | c1->scratch | c2->scratch) == 0) continue;
        OSIVector3 e1, e2, n;
        c1->position.Subtract(e1, c0->position);
        c2->position.Subtract(e2, c0->position);
        e1.Cross(n, e2);
        const auto len = float(std::sqrt(double(n.x * n.x + n.y * n.y + n.z * n.z)));
        // Also false for a NaN length.
        if (len > 0.0f)
            f->normal = {n.x / len, n.y / len, n.z / len};
        else
            f->normal = {0.0f, 0.0f, 0.0f};
    }
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        if (v->scratch == 0) continue;
        OSIVector3 s{0.0f, 0.0f, 0.0f};
        for (TaggedFace h = v->firstFace; h; h = NextInRing(h))
            RingFace(h)->normal.Add(s, s);
        const float q = s.x * s.x + s.y * s.y + s.z * s.z;
        if (q > 0.0f) {
            const double len = std::sqrt(double(q));
            v->normal = {float(s.x / len), float(s.y / len), float(s.z / len)};
        } else {
            v->normal = {0.0f, 0.0f, 0.0f};
        }
    }
}
