// Meshes of the geometry benchmarks: indexed copies (positions and triangles) for the peer
// libraries, meshes built back from them, the time of a call, and the ratio lines that end each
// benchmark's output, and the median of three runs.
#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

#include "geometry/mesh/Mesh.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Millis(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The median of three runs' figures.
inline double Median(const double (&ms)[3]) {
    double v[3] = {ms[0], ms[1], ms[2]};
    std::sort(v, v + 3);
    return v[1];
}

struct Indexed {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<unsigned> indices; // three per face
};

inline Indexed IndexedOf(Object* m) {
    Indexed out;
    VertexListNumber(m->vertices);
    for (const MeshVertex* v = m->vertices; v; v = v->next)
        out.positions.insert(out.positions.end(), {v->position.x, v->position.y, v->position.z});
    for (const MeshFace* f = m->faces; f; f = f->next)
        for (const MeshCorner& c : f->corner)
            out.indices.push_back(unsigned(c.vertex->index));
    return out;
}

// A mesh on the root list with those vertices and faces, rings and normals built.
inline Mesh* MeshOf(const Indexed& g) {
    Mesh* m = Mesh::Create(int32_t(g.positions.size() / 3), int32_t(g.indices.size() / 3));
    std::vector<MeshVertex*> table;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        table.push_back(v);
    for (size_t i = 0; i < table.size(); ++i)
        table[i]->position = {g.positions[3 * i], g.positions[3 * i + 1], g.positions[3 * i + 2]};
    size_t at = 0;
    for (MeshFace* f = m->faces; f; f = f->next)
        for (MeshCorner& c : f->corner)
            c.vertex = table[g.indices[at++]];
    m->Update();
    return m;
}

} // namespace bench
