// Stock meshes: positions from 'DATA' 100 + n, modelled at size 128, and the face table of
// 'DATA' 200 that all of them share.
#include <vector>

#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/TextureMapping.h"

namespace {
// Reads exactly n 32-bit values of a resource; false when it is missing, short or unreadable.
bool ReadResourceLongs(int32_t number, void* out, int32_t n) {
    OSIFile f;
    if (f.SetToResource("DATA"_4cc, number) != kOSINoErr) return false;
    if (f.Open(0) != kOSINoErr) return false;
    if (f.Length() < 4 * n || f.ReadLongs(out, n) != kOSINoErr) {
        (void)f.Close(); // a reader has nothing to lose
        return false;
    }
    return f.Close() == kOSINoErr;
}

bool LoadStock(Mesh* mesh, int32_t n, const OSIVector3& s) {
    std::vector<float> xyz(size_t(3) * kStockVertices);
    if (!ReadResourceLongs(100 + n, xyz.data(), 3 * kStockVertices)) return false;
    size_t at = 0;
    for (MeshVertex* v = mesh->vertices; v; v = v->next, at += 3) {
        v->position = {s.x * kStockModelScale * xyz[at], s.y * kStockModelScale * xyz[at + 1],
                       s.z * kStockModelScale * xyz[at + 2]};
    }
    std::vector<int32_t> corners(size_t(3) * kStockFaces);
    if (!ReadResourceLongs(200, corners.data(), 3 * kStockFaces)) return false;
    at = 0;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        for (MeshCorner& c : f->corner)
            c.index = corners[at++];
    }
    if (!mesh->ResolveFaceVertices()) return false; // an index outside the vertex table
    // A mirrored size turns the faces inside out; flipping keeps them facing outward.
    if (s.x * s.y * s.z < 0.0f) FaceListFlip(mesh->faces);
    MapPlanar(mesh, nullptr);
    mesh->Update();
    return true;
}
} // namespace

Mesh* Mesh::CreateFromDataResource(int32_t n, const OSIVector3& size) {
    Mesh* mesh = Create(kStockVertices, kStockFaces);
    if (!mesh) return nullptr;
    bool loaded = false;
    try {
        loaded = LoadStock(mesh, n, size);
    } catch (const std::bad_alloc&) {
        loaded = false;
    }
    if (!loaded) {
        delete mesh; // also takes it out of the root list
        return nullptr;
    }
    return mesh;
}
