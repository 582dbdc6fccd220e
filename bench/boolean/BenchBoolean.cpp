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
#include "bench/common/BenchOperands.h"
#include "geometry/boolean/Boolean.h"
#include "geometry/boolean/BooleanStages.h"
#include "materials/shader/Shader.h"

namespace {
using bench::Clock;
using bench::Indexed;
using bench::Median;
using bench::Millis;
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;
using bench::SignedVolume;
using bench::Sphere;
using bench::Torus;

// Carries a flat mesh over to CGAL. Entry i of v is the CGAL handle of vertex i, so all vertices
// must be added before the triangles that look them up. Corner order is kept, and with it the
// outward orientation that decides which side of a surface counts as inside.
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
    // Milliseconds per stage. All start at 0, so a stage that never ran adds nothing to the total.
    double prepare = 0, intersect = 0, cut = 0, split = 0, classify = 0, assemble = 0, key = 0;
    double Total() const { return prepare + intersect + cut + split + classify + assemble + key; }
};

// Our pipeline stage by stage; the result's volume, or NaN when it failed.
double Ours(const Indexed& a, const Indexed& b, int32_t op, Timing* t, int* points) {
    // Both operands are built afresh for each call and before any clock starts, so the conversion
    // is not part of the timings.
    Mesh* first = bench::MeshOf(a);
    Mesh* second = bench::MeshOf(b);
    double volume = std::nan("");
    {
        // The inner block ends the pipeline's life before the operands it was given are deleted
        // below.
        BooleanPipeline run(first, second, op);
        // Times one stage and hands its error code through; the time is stored even when the stage
        // fails.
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
        // Classify's call yields no error code here, so the lambda supplies 0 to fit step, and err
        // stays clear for Assemble.
        if (!err) {
            step(&t->classify, [&] {
                run.Classify();
                return OSIErr(0);
            });
        }
        if (!err) err = step(&t->assemble, [&] { return run.Assemble(); });
        if (!err) err = step(&t->key, [&] { return run.Key(); });
        // The first error skips every later stage and lands here; volume then keeps its NaN.
        if (err) {
            run.FreeBooleanState(err);
            std::printf("  ours failed with status %d\n", int(err));
        } else {
            // The result is the caller's to delete. Its volume is taken after the last timed
            // stage, so measuring it costs the figures nothing.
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
    // Corefinement refines its input meshes in place, so each call needs new copies; they are made
    // before the clock starts.
    SurfaceMesh x = ToCgal(a), y = ToCgal(b), out;
    const auto t0 = Clock::now();
    // Any op other than '+' or '-' means intersection; main passes '^' for it.
    bool ok = op == '+'   ? PMP::corefine_and_compute_union(x, y, out)
              : op == '-' ? PMP::corefine_and_compute_difference(x, y, out)
                          : PMP::corefine_and_compute_intersection(x, y, out);
    *ms = Millis(t0, Clock::now());
    return ok ? CGAL::to_double(PMP::volume(out)) : std::nan("");
}

// The milliseconds of three runs of one case, ours and CGAL's.
struct Ratio {
    std::string what;
    // The length must stay equal to main's run count, and Median accepts only arrays of exactly
    // three.
    double ours[3], cgal[3];
};

} // namespace

int main() {
    Mesh::RegisterType();
    Shader::RegisterType();
    std::vector<Ratio> ratios;
    for (const bench::OperandSize& s : bench::kOperandSizes) {
        for (const bench::Operands& shape : bench::OperandsOf(s)) {
            // Three indices make a face: the smallest sphere has 2 * 32 * (18 - 2) = 1024 faces,
            // the smallest torus 2 * 32 * 16 = 1024.
            const size_t faces = shape.a.indices.size() / 3;
            std::printf("\n== %s, %zu + %zu faces\n", shape.name, faces,
                        shape.b.indices.size() / 3);
            for (int32_t op : {'+', '-', '^'}) {
                Ratio ratio{std::string(shape.name) + " " + std::to_string(faces) + " " + char(op),
                            {0, 0, 0},
                            {0, 0, 0}};
                // Ours and CGAL take turns within each run, so a slow spell of the machine tends
                // to touch both sides.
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
    // Each side's median is taken separately, so the two may stem from different runs: 12, 10 and
    // 11 ms give 11, the third run.
    for (const Ratio& r : ratios)
        lines.AddTimes(r.what, "CGAL corefinement", Median(r.ours), Median(r.cgal));
    lines.Print();
    return 0;
}
