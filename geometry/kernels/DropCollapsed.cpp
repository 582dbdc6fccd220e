// Clean-up after vertices were merged: faces with two equal corners, then the vertices that no
// face uses any more.
#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"

void DropCollapsedFaces(Object* mesh) {
    // Proxy faces name vertices that may be freed below; the next ring build makes new ones.
    ProxyFaceListFree(&mesh->lowDetailFaces);
    FaceListDropDegenerate(&mesh->faces);
    DropUnusedVertices(mesh);
}

void DropUnusedVertices(Object* mesh) {
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->scratch = 0;
    for (const MeshFace* f = mesh->faces; f; f = f->next) {
        for (const MeshCorner& c : f->corner)
            if (c.vertex) c.vertex->scratch = 1;
    }
    MeshVertex* kept = nullptr;
    for (MeshVertex* v = mesh->vertices; v;) {
        MeshVertex* next = v->next;
        if (v->scratch) {
            v->next = kept;
            kept = v;
        } else {
            delete v;
        }
        v = next;
    }
    mesh->vertices = kept;
}
