// Helpers of the conversion tests: a closed box mesh.
#pragma once
#include "geometry/mesh/Mesh.h"

namespace convtest {

// A closed box mesh over [lo, hi] (8 vertices, 12 triangles) on the root list.
inline Mesh* MakeBox(const OSIVector3& lo, const OSIVector3& hi) {
    Mesh* m = Mesh::Create(8, 12);
    if (!m) return nullptr;
    MeshVertex* v[8];
    int i = 0;
    for (MeshVertex* p = m->vertices; p; p = p->next, ++i) {
        v[i] = p;
        p->position = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    }
    static const int kTris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                     {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                     {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    int f = 0;
    for (MeshFace* p = m->faces; p; p = p->next, ++f) {
        for (int k = 0; k < 3; ++k)
            p->corner[k].vertex = v[kTris[f][k]];
    }
    return m;
}

} // namespace convtest
