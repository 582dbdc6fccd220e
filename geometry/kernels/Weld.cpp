// Welding: each vertex still its own representative claims the unclaimed vertices closer than
// 0.01, found through the face tree; face corners follow the claims to the surviving vertex, and
// faces and vertices left over are dropped. Nothing is averaged.
#include <cmath>

#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"

using namespace kernels;

namespace {
constexpr float kWeldDistance = 0.01f;

float Distance(const OSIVector3& a, const OSIVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

void WeldVerticesNear(Object* mesh, MeshVertex* v) {
    const OSIVector3& p = v->position;
    OSIBox3 query;
    query.Set({p.x - kWeldDistance, p.y - kWeldDistance, p.z - kWeldDistance},
              {p.x + kWeldDistance, p.y + kWeldDistance, p.z + kWeldDistance});
    BoxTreeWalkFaces(
        mesh->FaceTree(), [&query](const BoxTree& node) { return node.box.Overlaps(query); },
        [v](MeshFace* f) {
            for (MeshCorner& c : f->corner) {
                if (Rep(c.vertex) == c.vertex &&
                    Distance(v->position, c.vertex->position) < kWeldDistance)
                    SetRep(c.vertex, v);
            }
        });
}

Mesh* WeldMesh(Object* mesh) {
    Mesh* copy = MeshDuplicate(mesh, false);
    if (!copy) return nullptr;
    SetRepsToSelf(copy);
    if (copy->BuildFaceTree(0) != kOSINoErr) {
        delete copy;
        return nullptr;
    }
    for (MeshVertex* v = copy->vertices; v; v = v->next) {
        if (Rep(v) == v) WeldVerticesNear(copy, v);
    }
    copy->FreeFaceTree();
    // A vertex that no query reached (used by no face) can claim an earlier centre, so claims
    // form chains; each claim points to a later query, so every chain ends.
    for (MeshFace* f = copy->faces; f; f = f->next) {
        for (MeshCorner& c : f->corner) {
            MeshVertex* r = c.vertex;
            while (Rep(r) != r)
                r = Rep(r);
            c.vertex = r;
        }
    }
    DropCollapsedFaces(copy);
    copy->Update();
    return copy;
}
