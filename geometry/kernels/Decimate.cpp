// Decimation by greedy clustering of free vertices: each free vertex still its own
// representative claims the free vertices of its ring's faces, every face corner moves to its
// representative, and the faces and vertices left over are dropped. Masked vertices (weight 0.5
// or less) and, on request, border vertices stay where they are.
#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"

using namespace kernels;

namespace {
// The weight is a float kept in the vertex's first scratch double.
float Weight(const MeshVertex* v) {
    return float(v->work[0]);
}
void SetWeight(MeshVertex* v, float weight) {
    v->work[0] = weight;
}
} // namespace

void ZeroBorderWeights(Object* mesh) {
    for (const MeshFace* f = mesh->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            int across = 0;
            if (f->NeighborAcrossEdge(k, &across)) continue;
            SetWeight(f->corner[k].vertex, 0.0f);
            SetWeight(f->corner[(k + 1) % 3].vertex, 0.0f);
        }
    }
}

Mesh* DecimateMesh(Object* mesh, int32_t keepBorder) {
    Mesh* copy = MeshDuplicate(mesh, false);
    if (!copy) return nullptr;
    for (MeshVertex* v = copy->vertices; v; v = v->next) {
        SetWeight(v, float(double(v->colour >> 24) * (1.0 / 255.0)));
        SetRep(v, v);
    }
    if (keepBorder) ZeroBorderWeights(copy);
    for (MeshVertex* p = copy->vertices; p; p = p->next) {
        if (Rep(p) != p || !(Weight(p) > 0.5f)) continue;
        ForEachRingFace(p, [p](MeshFace* f, int) {
            for (MeshCorner& c : f->corner) {
                if (Weight(c.vertex) > 0.5f) SetRep(c.vertex, p);
            }
        });
    }
    for (MeshFace* f = copy->faces; f; f = f->next) {
        for (MeshCorner& c : f->corner)
            c.vertex = Rep(c.vertex);
    }
    DropCollapsedFaces(copy);
    copy->Update();
    return copy;
}
