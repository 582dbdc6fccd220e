// What the mesh-kernel benchmarks share: the bumpy revolved sphere they work on and meshoptimizer
// as their peer: a vertex weld by meshopt_generateVertexRemap with the remap applied to the
// vertices and triangles, and meshopt_simplify to a face count.
#pragma once
#include <cmath>
#include <vector>

#include <meshoptimizer.h>

#include "bench/common/BenchMeshes.h"
#include "geometry/mesh/LatheProfile.h"
#include "geometry/mesh/Mesh.h"

namespace bench {

constexpr double kBumpyRadius = 1000.0;

// A sphere of radius about 1000 with ripples along its latitude: 2 rings (points - 2) faces.
// At that size no two of its vertices are within the weld distance (0.01) of each other.
inline Mesh* BumpySphere(int32_t rings, int32_t points) {
    LatheProfile* p = LatheProfile::Create(points);
    const double pi = std::acos(-1.0);
    for (int32_t k = 0; k < points; ++k) {
        const double a = pi * k / (points - 1);
        const double r = kBumpyRadius * (1.0 + 0.05 * std::sin(9.0 * a));
        p->points[size_t(k)] = {float(r * std::sin(a)), float(r * std::cos(a)), 0.0f};
    }
    Mesh* m = p->BuildMesh(rings);
    delete p;
    m->Update();
    return m;
}

// meshoptimizer's weld of an indexed mesh whose every face has vertices of its own: the remap
// of equal positions, then the vertices and triangles rewritten through it. The vertices kept.
inline size_t PeerWeld(const Indexed& flat, Indexed* out) {
    const size_t n = flat.positions.size() / 3;
    std::vector<unsigned> remap(n);
    const size_t unique =
        meshopt_generateVertexRemap(remap.data(), flat.indices.data(), flat.indices.size(),
                                    flat.positions.data(), n, 3 * sizeof(float));
    out->positions.resize(unique * 3);
    out->indices.resize(flat.indices.size());
    meshopt_remapVertexBuffer(out->positions.data(), flat.positions.data(), n, 3 * sizeof(float),
                              remap.data());
    meshopt_remapIndexBuffer(out->indices.data(), flat.indices.data(), flat.indices.size(),
                             remap.data());
    return unique;
}

// meshoptimizer's simplification to about `faces` faces (no error bound); the faces it made,
// their corners in `out`.
inline size_t PeerSimplify(const Indexed& source, size_t faces, std::vector<unsigned>* out) {
    out->assign(source.indices.size(), 0);
    const size_t corners = meshopt_simplify(
        out->data(), source.indices.data(), source.indices.size(), source.positions.data(),
        source.positions.size() / 3, 3 * sizeof(float), 3 * faces, 1.0f, 0, nullptr);
    out->resize(corners);
    return corners / 3;
}

} // namespace bench
