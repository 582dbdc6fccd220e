// New meshes of the Boolean engine's stages made and filled in one go: the records come from
// the pools in lists as Mesh::Create makes them, and each is filled as it is made, long lists
// by several threads at once.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/mesh/Mesh.h"
#include "scene/object/RecordPool.h"

// A new mesh (on the root list) of nV vertices and nF faces, also put into the tables in list
// order; fillVertex(v, i) fills vertex i, then fillFace(f, i) face i, in no set order, each
// writing only its own record. Null when memory runs out.
template <class FillVertex, class FillFace>
Mesh* CreateFilledMesh(int32_t nV, int32_t nF, std::vector<MeshVertex*>* vertices,
                       std::vector<MeshFace*>* faces, FillVertex&& fillVertex,
                       FillFace&& fillFace) {
    vertices->assign(size_t(nV), nullptr);
    faces->assign(size_t(nF), nullptr);
    std::unique_ptr<Mesh> made(Mesh::Create(0, 0));
    if (!made) return nullptr;
    if (nV > 0) {
        made->vertices = AllocatePooledListParallel<MeshVertex>(MeshVertexPool(), nV, fillVertex,
                                                                nullptr, vertices->data());
        if (!made->vertices) return nullptr;
    }
    if (nF > 0) {
        made->faces = AllocatePooledListParallel<MeshFace>(MeshFacePool(), nF, fillFace, nullptr,
                                                           faces->data());
        if (!made->faces) return nullptr;
    }
    return made.release();
}
