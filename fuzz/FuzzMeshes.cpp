// Checks on the mesh trees that fuzz targets leave in the scene.
#include "fuzz/FuzzMeshes.h"

#include <unordered_set>

#include "geometry/mesh/Mesh.h"

bool FuzzCornersAreOwn(Object* o) {
    // A set of the mesh's vertices, so a mesh of many faces is checked in linear time.
    std::unordered_set<const MeshVertex*> own;
    for (MeshVertex* v = o->vertices; v; v = v->next)
        own.insert(v);
    for (MeshFace* f = o->faces; f; f = f->next)
        for (const MeshCorner& c : f->corner)
            if (!own.count(c.vertex)) return false;
    for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
        if (!FuzzCornersAreOwn(c)) return false;
    return true;
}
