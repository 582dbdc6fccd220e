// Exploding (three vertices of its own for every face) and inverting the winding of every face.
#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"

void InvertMeshNormals(Object* mesh) {
    if (!mesh) return;
    FaceListFlip(mesh->faces);
    mesh->Update();
}

Mesh* ExplodeMesh(Object* mesh) {
    Mesh* copy = MeshDuplicate(mesh, false);
    if (!copy) return nullptr;
    MeshVertex* made = nullptr;
    for (MeshFace* f = copy->faces; f; f = f->next) {
        MeshVertex* three = VertexListAllocate(3);
        if (!three) {
            VertexListFree(&made);
            delete copy;
            return nullptr;
        }
        MeshVertex* to = three;
        for (MeshCorner& c : f->corner) {
            const MeshVertex* from = c.vertex;
            CopyVertexAttributes(to, from);
            c.vertex = to;
            to = to->next;
        }
        made = VertexListAppend(three, made);
    }
    // The old vertices go, and with them the proxy faces that name them.
    ProxyFaceListFree(&copy->lowDetailFaces);
    VertexListFree(&copy->vertices);
    copy->vertices = made;
    copy->Update();
    return copy;
}
