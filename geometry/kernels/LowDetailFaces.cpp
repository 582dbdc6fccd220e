// Low-detail faces by greedy vertex clustering: every vertex not yet claimed becomes a centre
// and claims the vertices of its ring's faces; faces whose corners fall to three different
// centres are kept as proxy faces.
#include <new>
#include <vector>

#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"

using namespace kernels;

void BuildLowDetailFaces(Object* object) {
    ProxyFaceListFree(&object->lowDetailFaces);
    SetRepsToSelf(object);
    for (MeshVertex* p = object->vertices; p; p = p->next) {
        PrefetchAhead(p);
        if (Rep(p) != p) continue;
        ForEachRingFace(p, [p](MeshFace* f, int) {
            for (MeshCorner& c : f->corner)
                SetRep(c.vertex, p);
        });
    }
    // The kept faces' corners first, then the list in one piece: it runs from the last face
    // kept to the first.
    std::vector<MeshVertex*> kept;
    try {
        for (const MeshFace* f = object->faces; f; f = f->next) {
            PrefetchAhead(f);
            if (!f->corner[0].vertex || !f->corner[1].vertex || !f->corner[2].vertex) continue;
            MeshVertex* r0 = Rep(f->corner[0].vertex);
            MeshVertex* r1 = Rep(f->corner[1].vertex);
            MeshVertex* r2 = Rep(f->corner[2].vertex);
            if (r0 == r1 || r1 == r2 || r0 == r2) continue;
            kept.insert(kept.end(), {r0, r1, r2});
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    const auto n = int32_t(kept.size() / 3);
    object->lowDetailFaces = ProxyFaceListAllocate(
        n,
        [&kept, n](ProxyFace* p, int32_t i) {
            MeshVertex* const* c = kept.data() + size_t(3) * size_t(n - 1 - i);
            for (int k = 0; k < 3; ++k)
                p->corner[k] = c[k];
        },
        nullptr);
}
