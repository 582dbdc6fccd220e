// The per-dab face pick of the mesh brushes on latitude-longitude spheres of about 10k, 100k and
// 1M faces: ours over every face and with the dab grid (built once per event, its building
// counted), next to Embree 3's rtcIntersect1 with orthographic rays (the mesh moves at every
// stroke event, so Embree is timed with its scene build counted, and for its queries alone).
// The picked faces are compared; those that differ must lie on an edge the two faces share.
#pragma once
#include <cmath>
#include <vector>

#include "geometry/mesh/Mesh.h"
#include "scene/object/MeshRecords.h"

namespace bench {
class Ratios;
}

// A latitude-longitude sphere of radius 150 about the origin (view space = object space), of
// rows x columns vertices and 2 (rows - 1) columns faces.
inline Mesh* BenchSphere(int rows, int columns) {
    const int vertices = rows * columns, faces = 2 * (rows - 1) * columns;
    Mesh* m = Mesh::Create(vertices, faces);
    if (!m) return nullptr;
    std::vector<MeshVertex*> v;
    for (MeshVertex* p = m->vertices; p; p = p->next)
        v.push_back(p);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double lat = M_PI * (r + 0.5) / rows, lon = 2 * M_PI * c / columns;
            v[size_t(r * columns + c)]->position = {
                float(150.0 * std::sin(lat) * std::cos(lon)), float(150.0 * std::cos(lat)),
                float(150.0 * std::sin(lat) * std::sin(lon))};
            v[size_t(r * columns + c)]->colour = 0xFF808080u;
        }
    MeshFace* f = m->faces;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            MeshVertex* a = v[size_t(r * columns + c)];
            MeshVertex* b = v[size_t(r * columns + (c + 1) % columns)];
            MeshVertex* d = v[size_t((r + 1) * columns + c)];
            MeshVertex* e = v[size_t((r + 1) * columns + (c + 1) % columns)];
            f->corner[0].vertex = a;
            f->corner[1].vertex = d;
            f->corner[2].vertex = b;
            f = f->next;
            f->corner[0].vertex = b;
            f->corner[1].vertex = d;
            f->corner[2].vertex = e;
            f = f->next;
        }
    m->BuildVertexFaceRings();
    return m;
}

// Adds the pick's lines and ratios.
void BenchFacePick(bench::Ratios& ratios);
