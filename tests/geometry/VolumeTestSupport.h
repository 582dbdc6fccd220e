// Helpers of the field and wax tests: fields made from a function of the grid point, and the
// area and volume of a triangle mesh (its topology: tests/fixtures/ClosedSurface.h).
#pragma once
#include <cmath>
#include <functional>
#include <utility>

#include "geometry/volume/FieldGrid.h"
#include "scene/object/Object.h"
#include "tests/fixtures/ClosedSurface.h"

namespace geomtest {

// Sets every value of the grid from f(x, y, z) and forces the outer faces to -1.
inline void FillField(FieldGrid* g, const std::function<float(int, int, int)>& f) {
    for (int y = 0; y < g->ny; ++y)
        for (int z = 0; z < g->nz; ++z)
            for (int x = 0; x < g->nx; ++x) {
                const bool outer = x == 0 || y == 0 || z == 0 || x == g->nx - 1 || y == g->ny - 1 ||
                                   z == g->nz - 1;
                g->Values()[g->Index(x, y, z)] = outer ? -1.0f : f(x, y, z);
            }
}

// A ball of the given radius around the grid's centre, as a signed distance clamped to -1..1.
inline void FillBall(FieldGrid* g, float radius) {
    const float cx = 0.5f * float(g->nx - 1), cy = 0.5f * float(g->ny - 1),
                cz = 0.5f * float(g->nz - 1);
    FillField(g, [&](int x, int y, int z) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz));
        return std::fmax(-1.0f, std::fmin(1.0f, radius - d));
    });
}

// Surface area and enclosed volume (divergence theorem) of the faces.
inline std::pair<double, double> AreaAndVolume(const Object* o) {
    double area = 0.0, volume = 0.0;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        const OSIVector3 &a = f->corner[0].vertex->position, &b = f->corner[1].vertex->position,
                         &c = f->corner[2].vertex->position;
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        area += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
        volume += (a.x * nx + a.y * ny + a.z * nz) / 6.0;
    }
    return {area, volume};
}

} // namespace geomtest
