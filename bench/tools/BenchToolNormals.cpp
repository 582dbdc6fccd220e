// The tools' local normal update on a 1M-vertex height field: a brush dab's worth of marked
// vertices (a disc of about 3000), a tenth of the mesh, and the whole mesh marked, next to the
// geometry's whole-mesh recompute (face normals, then vertex normals over the rings) as the
// peer. Three runs; the last lines are the ours / peer speed ratios of the runs' medians.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tools/Tool.h"
#include "bench/BenchSupport.h"
#include "geometry/mesh/Mesh.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kSide = 1000; // vertices per side

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A rolling height field of kSide x kSide vertices, two triangles per cell.
Mesh* HeightField() {
    const int cells = kSide - 1;
    Mesh* m = Mesh::Create(kSide * kSide, 2 * cells * cells);
    if (!m) return nullptr;
    std::vector<MeshVertex*> v;
    v.reserve(size_t(kSide) * kSide);
    for (MeshVertex* p = m->vertices; p; p = p->next)
        v.push_back(p);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            v[size_t(y * kSide + x)]->position = {
                float(x), float(y), float(3.0 * std::sin(x * 0.05) * std::cos(y * 0.07))};
    MeshFace* f = m->faces;
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            MeshVertex* a = v[size_t(y * kSide + x)];
            MeshVertex* b = v[size_t(y * kSide + x + 1)];
            MeshVertex* c = v[size_t((y + 1) * kSide + x)];
            MeshVertex* d = v[size_t((y + 1) * kSide + x + 1)];
            f->corner[0].vertex = a, f->corner[1].vertex = b, f->corner[2].vertex = d;
            f = f->next;
            f->corner[0].vertex = a, f->corner[1].vertex = d, f->corner[2].vertex = c;
            f = f->next;
        }
    }
    m->BuildVertexFaceRings();
    return m;
}

// Marks the vertices within the radius of the field's centre, or every n-th vertex.
int Mark(Mesh* m, double radius, int every) {
    Tool::ClearVertexFlags(m);
    int marked = 0, i = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next, ++i) {
        const double dx = v->position.x - kSide / 2.0, dy = v->position.y - kSide / 2.0;
        if ((radius > 0 && dx * dx + dy * dy <= radius * radius) || (every > 0 && i % every == 0)) {
            v->scratch = 1;
            ++marked;
        }
    }
    return marked;
}

// Milliseconds per call, the best of five.
template <class F> double Millis(F&& work) {
    double best = 1e30;
    for (int k = 0; k < 5; ++k) {
        const auto t0 = Clock::now();
        work();
        best = std::min(best, Seconds(t0, Clock::now()) * 1e3);
    }
    return best;
}
} // namespace

int main() {
    Mesh* m = HeightField();
    if (!m) return 1;
    struct Row {
        const char* what;
        double radius;
        int every;
        double ms[3];
        int marked;
    } rows[] = {{"dab (radius 31)", 31.0, 0, {}, 0},
                {"a tenth", 0.0, 10, {}, 0},
                {"whole mesh", 0.0, 1, {}, 0}};
    double peer[3];
    for (int run = 0; run < 3; ++run) {
        for (Row& r : rows) {
            r.marked = Mark(m, r.radius, r.every);
            r.ms[run] = Millis([&] { Tool::RecomputeMeshNormals(m); });
        }
        peer[run] = Millis([&] {
            m->ComputeFaceNormals();
            m->ComputeVertexNormals();
        });
    }
    std::printf("tool normals on %d vertices, %d faces (ms per update, three runs)\n",
                kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
    for (const Row& r : rows)
        std::printf("  ours %-16s %8d marked  %8.3f %8.3f %8.3f\n", r.what, r.marked, r.ms[0],
                    r.ms[1], r.ms[2]);
    std::printf("  peer whole-mesh recompute         %8.3f %8.3f %8.3f\n", peer[0], peer[1],
                peer[2]);
    auto median = [](const double(&ms)[3]) {
        double v[3] = {ms[0], ms[1], ms[2]};
        std::sort(v, v + 3);
        return v[1];
    };
    bench::Ratios ratios;
    for (const Row& r : rows)
        ratios.AddTimes(std::string("normals update, ") + r.what, "whole-mesh recompute",
                        median(r.ms), median(peer));
    ratios.Print();
    Object::DeleteScene();
    return 0;
}
