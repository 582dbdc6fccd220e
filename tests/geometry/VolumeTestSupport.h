// Helpers of the field and wax tests: fields made from a function of the grid point, and the
// topology of a triangle mesh (closed 2-manifold, Euler characteristic, area and volume).
#pragma once
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "geometry/volume/FieldGrid.h"
#include "scene/object/Object.h"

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

struct MeshTopology {
    bool closedManifold = true; // every directed edge once, its reverse once
    int64_t vertices = 0, edges = 0, faces = 0;
    int64_t Euler() const { return vertices - edges + faces; }
};

inline MeshTopology Topology(const Object* o) {
    MeshTopology t;
    std::map<const MeshVertex*, int64_t> index;
    for (const MeshVertex* v = o->vertices; v; v = v->next)
        index[v] = t.vertices++;
    std::map<std::pair<int64_t, int64_t>, int> directed;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        ++t.faces;
        for (int k = 0; k < 3; ++k) {
            const auto a = index.find(f->corner[k].vertex);
            const auto b = index.find(f->corner[(k + 1) % 3].vertex);
            if (a == index.end() || b == index.end() || a->second == b->second) {
                t.closedManifold = false;
                continue;
            }
            ++directed[{a->second, b->second}];
        }
    }
    for (const auto& [e, n] : directed) {
        const auto back = directed.find({e.second, e.first});
        if (n != 1 || back == directed.end() || back->second != 1) t.closedManifold = false;
    }
    t.edges = int64_t(directed.size()) / 2;
    return t;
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
