// Low-detail faces by greedy vertex clustering: every vertex not yet claimed becomes a centre
// and claims the vertices of its ring's faces; faces whose corners fall to three different
// centres are kept as proxy faces.
#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"

using namespace kernels;

void BuildLowDetailFaces(Object* object) {
    ProxyFaceListFree(&object->lowDetailFaces);
    SetRepsToSelf(object);
    for (MeshVertex* p = object->vertices; p; p = p->next) {
        if (Rep(p) != p) continue;
        ForEachRingFace(p, [p](MeshFace* f, int) {
            for (MeshCorner& c : f->corner)
                SetRep(c.vertex, p);
        });
    }
    ProxyFace* made = nullptr;
    for (const MeshFace* f = object->faces; f; f = f->next) {
        if (!f->corner[0].vertex || !f->corner[1].vertex || !f->corner[2].vertex) continue;
        MeshVertex* r0 = Rep(f->corner[0].vertex);
        MeshVertex* r1 = Rep(f->corner[1].vertex);
        MeshVertex* r2 = Rep(f->corner[2].vertex);
        if (r0 == r1 || r1 == r2 || r0 == r2) continue;
        ProxyFace* p = ProxyFaceListAllocate(1);
        if (!p) {
            ProxyFaceListFree(&made);
            return;
        }
        p->corner[0] = r0;
        p->corner[1] = r1;
        p->corner[2] = r2;
        p->next = made;
        made = p;
    }
    object->lowDetailFaces = made;
}
