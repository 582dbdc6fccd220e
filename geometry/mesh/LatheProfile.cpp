// Revolving a profile into a closed mesh: poles, rings at equal angles and the band of faces
// between neighbouring rings.
#include "geometry/mesh/LatheProfile.h"

#include <cmath>

#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/TextureMapping.h"
#include "platform/types/OSICreate.h"

LatheProfile* LatheProfile::Create(int32_t n) {
    return OSICreate<LatheProfile>(n);
}

// A negative n is treated as 0, which gives an empty profile that BuildMesh turns down.
LatheProfile::LatheProfile(int32_t n)
    : count(n > 0 ? n : 0), points(new OSIVector3[size_t(n > 0 ? n : 0)]) {}

LatheProfile::~LatheProfile() {
    count = 0;
}

// Turns the inner points about the y axis, taking x as the radius and ignoring z: (2, 5) at a
// quarter turn lands at about (0, 5, 2). The first and last points are left out because they are
// the poles, which all rings share.
void LatheProfile::SetRing(MeshVertex* first, float angle) const {
    const float c = std::cos(angle), s = std::sin(angle);
    MeshVertex* v = first;
    for (int32_t k = 1; k <= count - 2 && v; ++k, v = v->next) {
        const OSIVector3& p = points[size_t(k)];
        v->position = {p.x * c, p.y, p.x * s};
    }
}

MeshFace* LatheProfile::AddRingFaces(Mesh* mesh, MeshVertex* firstPole, MeshVertex* a,
                                     MeshVertex* b) const {
    const int32_t inner = count - 2;
    // One triangle at each pole and two per quad between: 3 inner points give 2 x 2 + 2 = 6 faces.
    // The number must match the calls of `set` below, as each call fills one face and steps on.
    MeshFace* first = mesh->AddFaces(2 * (inner - 1) + 2);
    if (!first) return nullptr;
    MeshFace* f = first;
    auto set = [&f](MeshVertex* p, MeshVertex* q, MeshVertex* r) {
        f->corner[0].vertex = p;
        f->corner[1].vertex = q;
        f->corner[2].vertex = r;
        f = f->next;
    };
    set(firstPole, b, a);
    for (int32_t k = 0; k < inner - 1; ++k) {
        set(a, b, b->next);
        set(a, b->next, a->next);
        // Both rings advance in step, so after the loop `a` and `b` stand on their last vertices,
        // ready for the triangle at the second pole.
        a = a->next;
        b = b->next;
    }
    set(firstPole->next, a, b);
    return first;
}

// A profile of 5 points with 4 rings gives 2 + 4 x 3 = 14 vertices and 4 x 6 = 24 faces.
Mesh* LatheProfile::BuildMesh(int32_t rings) const {
    if (count < 3 || rings < 1) return nullptr;
    Mesh* mesh = Mesh::Create(0, 0);
    if (!mesh) return nullptr;
    const int32_t inner = count - 2;
    MeshVertex* poles = mesh->AddVertices(2);
    MeshVertex* ring0 = poles ? mesh->AddVertices(inner) : nullptr;
    // Covers both allocations, since `ring0` is also null when the poles could not be added.
    if (!ring0) {
        delete mesh;
        return nullptr;
    }
    poles->position = points[0];
    poles->next->position = points[size_t(count - 1)];
    SetRing(ring0, 0.0f);
    MeshVertex* previous = ring0;
    for (int32_t i = 1; i <= rings; ++i) {
        // The last band closes onto the first ring's own vertices, so the seam has no duplicates
        // and no gap from the rounded full turn.
        MeshVertex* ring = ring0;
        if (i < rings) {
            ring = mesh->AddVertices(inner);
            if (!ring) {
                delete mesh;
                return nullptr;
            }
            SetRing(ring, float(i) * 6.28318f / float(rings));
        }
        if (!AddRingFaces(mesh, poles, previous, ring)) {
            delete mesh;
            return nullptr;
        }
        previous = ring;
    }
    MapPlanar(mesh, nullptr);
    return mesh;
}
