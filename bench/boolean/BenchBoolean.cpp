// Boolean engine benchmark: a sphere against a shifted copy of itself, and two interlinked tori,
// at about 1k, 4k, 16k and 64k faces each, under union, difference and intersection. Prints the
// milliseconds of every stage of ours next to CGAL's corefine_and_compute_union, _difference and
// _intersection on the same meshes (exact constructions), with both results' volumes; three runs
// each, the speed ratios ours / CGAL of the runs' medians last.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include "bench/BenchSupport.h"
#include "bench/common/BenchMeshes.h"
#include "geometry/boolean/Boolean.h"
#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/LatheProfile.h"
#include "materials/shader/Shader.h"

namespace {
using bench::Clock;
using bench::Indexed;
using bench::Millis;
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;
constexpr double kScale = 50.0;

double SignedVolume(const Indexed& g) {
    double v = 0.0;
    for (size_t f = 0; f < g.indices.size(); f += 3) {
        const float* a = &g.positions[3 * g.indices[f]];
        const float* b = &g.positions[3 * g.indices[f + 1]];
        const float* c = &g.positions[3 * g.indices[f + 2]];
        v += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
              double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
              double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
             6.0;
    }
    return v;
}

// A UV sphere of radius 50 (the size of the stock meshes): 2 rings (points - 2) faces.
Indexed Sphere(int32_t rings, int32_t points, float dx, float dy, float dz) {
    LatheProfile* p = LatheProfile::Create(points);
    const double pi = std::acos(-1.0);
    for (int32_t k = 0; k < points; ++k) {
        const double a = pi * k / (points - 1);
        p->points[size_t(k)] = {float(kScale * std::sin(a)), float(kScale * std::cos(a)), 0.0f};
    }
    Mesh* m = p->BuildMesh(rings);
    delete p;
    Indexed g = bench::IndexedOf(m);
    delete m;
    for (size_t i = 0; i < g.positions.size(); i += 3) {
        g.positions[i] += dx;
        g.positions[i + 1] += dy;
        g.positions[i + 2] += dz;
    }
    return g;
}

// A torus of radii 50 and 30 about the y axis (ring in x-z), or, turned, about the z axis (ring
// in x-y) moved along x by 50 so that the two link through each other: 2 nu nv faces.
Indexed Torus(int nu, int nv, bool turned) {
    Indexed g;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < nu; ++i) {
        const double u = 2 * pi * (i + 0.37) / nu;
        for (int j = 0; j < nv; ++j) {
            const double v = 2 * pi * (j + 0.21) / nv;
            const double r = kScale * (1.0 + 0.6 * std::cos(v));
            double x = r * std::cos(u), y = kScale * 0.6 * std::sin(v), z = r * std::sin(u);
            if (turned) {
                const double t = y;
                y = z;
                z = -t;
                x += kScale;
            }
            g.positions.insert(g.positions.end(), {float(x), float(y), float(z)});
        }
    }
    auto at = [&](int i, int j) { return unsigned((i % nu) * nv + (j % nv)); };
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            g.indices.insert(g.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            g.indices.insert(g.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    if (SignedVolume(g) < 0) {
        for (size_t f = 0; f < g.indices.size(); f += 3)
            std::swap(g.indices[f + 1], g.indices[f + 2]);
    }
    return g;
}

SurfaceMesh ToCgal(const Indexed& g) {
    SurfaceMesh out;
    std::vector<SurfaceMesh::Vertex_index> v;
    for (size_t i = 0; i < g.positions.size(); i += 3)
        v.push_back(out.add_vertex(
            Kernel::Point_3(g.positions[i], g.positions[i + 1], g.positions[i + 2])));
    for (size_t i = 0; i < g.indices.size(); i += 3)
        out.add_face(v[g.indices[i]], v[g.indices[i + 1]], v[g.indices[i + 2]]);
    return out;
}

struct Timing {
    double prepare = 0, intersect = 0, cut = 0, split = 0, classify = 0, assemble = 0, key = 0;
    double Total() const { return prepare + intersect + cut + split + classify + assemble + key; }
};

// Our pipeline stage by stage; the result's volume, or NaN when it failed.
double Ours(const Indexed& a, const Indexed& b, int32_t op, Timing* t, int* points) {
    Mesh* first = bench::MeshOf(a);
    Mesh* second = bench::MeshOf(b);
    double volume = std::nan("");
    {
        BooleanPipeline run(first, second, op);
        auto step = [](double* ms, auto&& f) {
            const auto t0 = Clock::now();
            const OSIErr err = f();
            *ms = Millis(t0, Clock::now());
            return err;
        };
        OSIErr err = step(&t->prepare, [&] { return run.Prepare(); });
        if (!err) err = step(&t->intersect, [&] { return run.Intersect(); });
        *points = run.PointCount();
        if (!err) err = step(&t->cut, [&] { return run.Cut(); });
        if (!err) err = step(&t->split, [&] { return run.Split(); });
        if (!err) {
            step(&t->classify, [&] {
                run.Classify();
                return OSIErr(0);
            });
        }
        if (!err) err = step(&t->assemble, [&] { return run.Assemble(); });
        if (!err) err = step(&t->key, [&] { return run.Key(); });
        if (err) {
            run.FreeBooleanState(err);
            std::printf("  ours failed with status %d\n", int(err));
        } else {
            Mesh* r = run.TakeResult();
            volume = SignedVolume(bench::IndexedOf(r));
            delete r;
        }
    }
    delete first;
    delete second;
    return volume;
}

double Cgal(const Indexed& a, const Indexed& b, int32_t op, double* ms) {
    SurfaceMesh x = ToCgal(a), y = ToCgal(b), out;
    const auto t0 = Clock::now();
    bool ok = op == '+'   ? PMP::corefine_and_compute_union(x, y, out)
              : op == '-' ? PMP::corefine_and_compute_difference(x, y, out)
                          : PMP::corefine_and_compute_intersection(x, y, out);
    *ms = Millis(t0, Clock::now());
    return ok ? CGAL::to_double(PMP::volume(out)) : std::nan("");
}

// The milliseconds of three runs of one case, ours and CGAL's.
struct Ratio {
    std::string what;
    double ours[3], cgal[3];
};

double Median(const double (&ms)[3]) {
    double v[3] = {ms[0], ms[1], ms[2]};
    std::sort(v, v + 3);
    return v[1];
}
} // namespace

int main() {
    Mesh::RegisterType();
    Shader::RegisterType();
    const struct {
        int rings, points, nu, nv;
    } sizes[] = {{32, 18, 32, 16}, {64, 34, 64, 32}, {128, 66, 128, 64}, {256, 130, 256, 128}};
    std::vector<Ratio> ratios;
    for (const auto& s : sizes) {
        const struct {
            const char* name;
            Indexed a, b;
        } shapes[] = {
            {"sphere/shifted copy", Sphere(s.rings, s.points, 0, 0, 0),
             Sphere(s.rings, s.points, 25.0f, 15.0f, 10.0f)},
            {"interlinked tori", Torus(s.nu, s.nv, false), Torus(s.nu, s.nv, true)},
        };
        for (const auto& shape : shapes) {
            const size_t faces = shape.a.indices.size() / 3;
            std::printf("\n== %s, %zu + %zu faces\n", shape.name, faces,
                        shape.b.indices.size() / 3);
            for (int32_t op : {'+', '-', '^'}) {
                Ratio ratio{std::string(shape.name) + " " + std::to_string(faces) + " " + char(op),
                            {0, 0, 0},
                            {0, 0, 0}};
                for (int run = 0; run < 3; ++run) {
                    Timing t;
                    int points = 0;
                    const double ours = Ours(shape.a, shape.b, op, &t, &points);
                    double cgalMs = 0;
                    const double cgal = Cgal(shape.a, shape.b, op, &cgalMs);
                    std::printf("%c run %d: prepare %.1f  intersect %.1f (%d points)  cut %.1f  "
                                "split %.1f  classify %.1f  assemble %.1f  key %.1f  = %.1f ms   "
                                "CGAL %.1f ms   volume %.6f / CGAL %.6f\n",
                                char(op), run + 1, t.prepare, t.intersect, points, t.cut, t.split,
                                t.classify, t.assemble, t.key, t.Total(), cgalMs, ours, cgal);
                    ratio.ours[run] = t.Total();
                    ratio.cgal[run] = cgalMs;
                }
                ratios.push_back(ratio);
            }
        }
    }
    bench::Ratios lines;
    for (const Ratio& r : ratios)
        lines.AddTimes(r.what, "CGAL corefinement", Median(r.ours), Median(r.cgal));
    lines.Print();
    return 0;
}
