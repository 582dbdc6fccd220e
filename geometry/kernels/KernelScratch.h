// The kernels' views of the record scratch words: a vertex's representative (a vertex pointer
// in its scratch word) and a face's working words.
#pragma once
#include <cstdint>

#include "scene/object/Object.h"

namespace kernels {

inline MeshVertex* Rep(const MeshVertex* v) {
    return reinterpret_cast<MeshVertex*>(v->scratch);
}
inline void SetRep(MeshVertex* v, MeshVertex* rep) {
    v->scratch = reinterpret_cast<uintptr_t>(rep);
}
// Every vertex of the object becomes its own representative.
inline void SetRepsToSelf(Object* o) {
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        PrefetchAhead(v);
        SetRep(v, v);
    }
}

// Calls visit(face, corner) for each face of the vertex's ring, in ring order.
template <class Visit> void ForEachRingFace(const MeshVertex* v, Visit&& visit) {
    for (TaggedFace h = v->firstFace; h;) {
        MeshFace* f = RingFace(h);
        const int k = RingCorner(h);
        h = f->ring[k];
        visit(f, k);
    }
}

inline void SwapCorners12(MeshFace* f) {
    const MeshCorner c = f->corner[1];
    f->corner[1] = f->corner[2];
    f->corner[2] = c;
}

} // namespace kernels
