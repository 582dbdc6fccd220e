// Fixture of the geometry editing tests: meshes made with their material (so copies can take it
// over), closed test solids revolved from profiles, and independent checks of a result's shape:
// signed volume and the faces as index triples (closedness: tests/fixtures/ClosedSurface.h).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/mesh/LatheProfile.h"
#include "tests/fixtures/ClosedSurface.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {

// A material that copies its settings, as the kernels' results take over their source's.
class CopyingMaterial : public scenetest::TestMaterial {
public:
    [[nodiscard]] OSIErr CopyFrom(Object* other) override {
        auto* m = dynamic_cast<TestMaterial*>(other);
        if (!m) return kOSIErrOpen;
        gloss = m->gloss;
        return kOSINoErr;
    }
};

class EditTest : public GeometryTest {
protected:
    EditTest() { previous_ = Object::RegisterType("SHDR"_4cc, Make); }
    ~EditTest() override { Object::RegisterType("SHDR"_4cc, previous_); }

private:
    static Object* Make() { return new (std::nothrow) CopyingMaterial; }
    Object::Maker previous_;
};

// A UV sphere of `rings` segments and `points` profile points (top pole first), rings and
// normals built, centred at the origin.
inline Mesh* LatheSphere(float radius, int32_t rings, int32_t points) {
    LatheProfile* p = LatheProfile::Create(points);
    if (!p) return nullptr;
    for (int32_t k = 0; k < points; ++k) {
        const double a = 3.14159265358979 * k / (points - 1);
        p->points[size_t(k)] = {float(radius * std::sin(a)), float(radius * std::cos(a)), 0.0f};
    }
    Mesh* m = p->BuildMesh(rings);
    delete p;
    if (m) m->Update();
    return m;
}

// Sum of the tetrahedra from the origin: positive for an outward-wound closed surface.
inline double SignedVolume(Object* o) {
    double v = 0.0;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        const OSIVector3& a = f->corner[0].vertex->position;
        const OSIVector3& b = f->corner[1].vertex->position;
        const OSIVector3& c = f->corner[2].vertex->position;
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
              double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
    return v;
}

// The faces as triples of vertex-list indices, in face-list order.
inline std::vector<Tri> FaceIndices(Object* o) {
    VertexListNumber(o->vertices);
    std::vector<Tri> out;
    for (const MeshFace* f = o->faces; f; f = f->next)
        out.push_back(
            {f->corner[0].vertex->index, f->corner[1].vertex->index, f->corner[2].vertex->index});
    return out;
}

inline void SetMaskBytes(Object* o, uint8_t byte) {
    for (MeshVertex* v = o->vertices; v; v = v->next)
        v->colour = (v->colour & 0x00FFFFFFu) | uint32_t(byte) << 24;
}

} // namespace geomtest
