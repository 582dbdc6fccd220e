// Build time of the creation tools' generated shapes: the UV sphere, the torus, the triangle-fan
// cylinder (one cap ring, one height segment, no rim doubling) and the plane, at their default
// counts and at 4 and 16 times as many faces, next to Blender run in the background (its
// primitive operators, then triangulated with bmesh, timed inside its Python, start-up
// excluded) and, for the plane, CGAL's make_grid. The counts must be equal where the parameters
// match (UV sphere 24 x 24: 554 and 1104; torus 24 x 24: 576 and 1152; cylinder of 24: 50 and 96;
// grid of 32 x 32 cells: 1089 and 2048) and the surfaces alike within 1e-3 of their size (area,
// height along the axis, largest distance from it). Median of three runs; ratios last.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/common/BenchChild.h"
#include "geometry/mesh/LatheProfile.h"
#include "geometry/mesh/Mesh.h"
#include "tools/create/NewMeshShapes.h"

#ifdef QV_HAVE_CGAL
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/generators.h>
#endif

namespace {
namespace fs = std::filesystem;

constexpr const char* kBench = "bench_primitives";
constexpr double kLeastSeconds = 0.05; // each timing repeats builds for at least this long
constexpr int kScales[] = {1, 2, 4};   // counts per axis: 1, 4 and 16 times the faces

enum class Shape { kSphere, kTorus, kCylinder, kPlane };
const char* const kShapeNames[] = {"UV sphere", "torus", "fan cylinder", "plane"};
constexpr Shape kShapes[] = {Shape::kSphere, Shape::kTorus, Shape::kCylinder, Shape::kPlane};

// The counts a shape is built with at a scale: the segments around (and rings, or cells).
int Around(Shape s, int scale) {
    switch (s) {
    case Shape::kSphere:
    case Shape::kTorus:
        return 24 * scale;
    case Shape::kCylinder:
        return 24 * scale * scale; // faces grow with the segments alone
    case Shape::kPlane:
        return 32 * scale;
    }
    return 0;
}

// What the bench compares of two builds of a shape.
struct Surface {
    long vertices = 0, faces = 0;
    double area = 0, height = 0, radius = 0; // height along the axis, radius from it
};

// Ours: as the tool makes it before it enters the scene (sizes: sphere radius 50, torus 40 and
// 10, cylinder radius 25 and height 100, plane 100 x 100, all about the y axis).
Mesh* BuildOurs(Shape s, int scale) {
    const int n = Around(s, scale);
    Mesh* mesh = nullptr;
    switch (s) {
    case Shape::kSphere: {
        std::unique_ptr<LatheProfile> p(SphereProfile(50, n));
        mesh = p ? p->BuildMesh(n) : nullptr;
        break;
    }
    case Shape::kCylinder: {
        std::unique_ptr<LatheProfile> p(CylinderProfile(25, 50, 1, 1, false));
        mesh = p ? p->BuildMesh(n) : nullptr;
        break;
    }
    case Shape::kTorus:
        mesh = TorusMesh({0, 0, 0}, 40, 10, n, n);
        if (mesh) (void)mesh->ResolveFaceVertices();
        break;
    case Shape::kPlane:
        mesh = PlaneMesh({-50, 0, -50}, {50, 0, 50}, 1, n);
        if (mesh) (void)mesh->ResolveFaceVertices();
        break;
    }
    if (!mesh) bench::Fail(kBench, "a shape could not be built");
    return mesh;
}

Surface SurfaceOf(Mesh* m) {
    Surface s;
    double lo = 1e30, hi = -1e30;
    for (const MeshVertex* v = m->vertices; v; v = v->next) {
        ++s.vertices;
        const OSIVector3& p = v->position;
        lo = std::min(lo, double(p.y));
        hi = std::max(hi, double(p.y));
        s.radius = std::max(s.radius, std::hypot(double(p.x), double(p.z)));
    }
    s.height = hi - lo;
    for (const MeshFace* f = m->faces; f; f = f->next) {
        ++s.faces;
        const OSIVector3 &a = f->corner[0].vertex->position, &b = f->corner[1].vertex->position,
                         &c = f->corner[2].vertex->position;
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        s.area += 0.5 * std::sqrt(std::pow(uy * vz - uz * vy, 2) + std::pow(uz * vx - ux * vz, 2) +
                                  std::pow(ux * vy - uy * vx, 2));
    }
    return s;
}

// Seconds per build of run(), repeated for at least kLeastSeconds.
template <class Run> double PerBuild(Run&& run) {
    int builds = 0;
    double spent = 0;
    while (spent < kLeastSeconds || builds < 3) {
        spent += run();
        ++builds;
    }
    return spent / builds;
}

double OursSeconds(Shape s, int scale) {
    return PerBuild([&] {
        const auto t0 = bench::Clock::now();
        Mesh* m = BuildOurs(s, scale);
        const double t = bench::Seconds(t0);
        delete m;
        return t;
    });
}

#ifdef QV_HAVE_CGAL
using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The same 100 x 100 grid, triangulated, in the x-z plane.
double CgalGridSeconds(int cells, long* vertices, long* faces) {
    const double step = 100.0 / cells;
    const auto at = [&](std::size_t i, std::size_t j) {
        return Kernel::Point_3(-50 + double(i) * step, 0, -50 + double(j) * step);
    };
    return PerBuild([&] {
        SurfaceMesh sm;
        const auto t0 = bench::Clock::now();
        CGAL::make_grid(cells, cells, sm, at, true);
        const double t = bench::Seconds(t0);
        *vertices = long(sm.number_of_vertices());
        *faces = long(sm.number_of_faces());
        return t;
    });
}
#endif

// Blender's side: one background run times every shape and scale three times and prints, per
// timing, "QVB <shape> <scale> <run> <seconds> <vertices> <faces> <area> <height> <radius>".
const char* const kBlenderScript = R"PY(
import bpy, bmesh, math, sys, time
LEAST = float(sys.argv[sys.argv.index("--") + 1])
SCALES = [1, 2, 4]

def grid_cuts(cells):
    # Whether the subdivisions count cells or vertices differs between versions.
    for x in (cells, cells + 1):
        bpy.ops.mesh.primitive_grid_add(x_subdivisions=x, y_subdivisions=x, size=100)
        ob = bpy.context.object
        n = len(ob.data.vertices)
        bpy.data.meshes.remove(ob.data)
        if n == (cells + 1) ** 2:
            return x
    raise SystemExit("no grid of %d cells" % cells)

def add(shape, scale):
    if shape == 0:
        n = 24 * scale
        bpy.ops.mesh.primitive_uv_sphere_add(segments=n, ring_count=n, radius=50)
    elif shape == 1:
        n = 24 * scale
        bpy.ops.mesh.primitive_torus_add(major_segments=n, minor_segments=n, major_radius=40,
                                         minor_radius=10)
    elif shape == 2:
        bpy.ops.mesh.primitive_cylinder_add(vertices=24 * scale * scale, radius=25, depth=100,
                                            end_fill_type='TRIFAN')
    else:
        x = CUTS[scale]
        bpy.ops.mesh.primitive_grid_add(x_subdivisions=x, y_subdivisions=x, size=100)
    me = bpy.context.object.data
    bm = bmesh.new()
    bm.from_mesh(me)
    bmesh.ops.triangulate(bm, faces=bm.faces[:])
    bm.to_mesh(me)
    bm.free()
    return me

def surface(me):
    zs = [v.co.z for v in me.vertices]
    radius = max(math.hypot(v.co.x, v.co.y) for v in me.vertices)
    area = sum(p.area for p in me.polygons)
    return len(me.vertices), len(me.polygons), area, max(zs) - min(zs), radius

CUTS = {s: grid_cuts(32 * s) for s in SCALES}
for shape in range(4):
    for scale in SCALES:
        for run in range(3):
            builds, spent, me = 0, 0.0, None
            while spent < LEAST or builds < 3:
                if me is not None:
                    bpy.data.meshes.remove(me)
                t0 = time.perf_counter()
                me = add(shape, scale)
                spent += time.perf_counter() - t0
                builds += 1
            print("QVB %d %d %d %.9g %d %d %.9g %.9g %.9g" % ((shape, scale, run, spent / builds)
                                                            + surface(me)), flush=True)
            bpy.data.meshes.remove(me)
)PY";

struct BlenderRun {
    std::vector<double> seconds; // three runs
    Surface surface;
};

// Runs Blender once; its timings by (shape, scale).
std::map<std::pair<int, int>, BlenderRun> RunBlender(const fs::path& scratch) {
    const fs::path script = scratch / "primitives.py", out = scratch / "blender.txt";
    std::ofstream(script) << kBlenderScript;
    const std::string command = "blender -b --factory-startup -noaudio --python-exit-code 1 "
                                "--python '" +
                                script.string() + "' -- " + std::to_string(kLeastSeconds) + " > '" +
                                out.string() + "' 2>&1";
    if (bench::Shell(command) != 0) bench::Fail(kBench, "Blender failed: see " + out.string());
    std::map<std::pair<int, int>, BlenderRun> runs;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("QVB ", 0) != 0) continue;
        std::istringstream words(line.substr(4));
        int shape = 0, scale = 0, run = 0;
        double t = 0;
        Surface s;
        words >> shape >> scale >> run >> t >> s.vertices >> s.faces >> s.area >> s.height >>
            s.radius;
        BlenderRun& r = runs[{shape, scale}];
        r.seconds.push_back(t);
        r.surface = s;
    }
    if (runs.size() != std::size(kShapes) * std::size(kScales))
        bench::Fail(kBench, "Blender printed too few timings: see " + out.string());
    return runs;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Alike within 1e-3 of the shape's size.
bool Alike(const Surface& a, const Surface& b, double size) {
    return a.vertices == b.vertices && a.faces == b.faces &&
           std::fabs(a.area - b.area) <= 1e-3 * size * size &&
           std::fabs(a.height - b.height) <= 1e-3 * size &&
           std::fabs(a.radius - b.radius) <= 1e-3 * size;
}

} // namespace

int main() {
    const fs::path scratch =
        fs::temp_directory_path() / ("qv_bench_primitives_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const auto blender = RunBlender(scratch);
    bench::Ratios ratios;
    bool allAlike = true;
    for (const Shape shape : kShapes) {
        const char* name = kShapeNames[int(shape)];
        for (const int scale : kScales) {
            Mesh* m = BuildOurs(shape, scale);
            const Surface ours = SurfaceOf(m);
            delete m;
            const double mine = bench::Median3([&] { return OursSeconds(shape, scale); });
            const BlenderRun& peer = blender.at({int(shape), scale});
            const double theirs = Median(peer.seconds);
            const bool alike = Alike(ours, peer.surface, 100.0);
            allAlike = allAlike && alike;
            const std::string what = std::string(name) + " " +
                                     std::to_string(Around(shape, scale)) +
                                     (shape == Shape::kPlane ? " cells" : "");
            std::printf("%-24s %7ld vertices %7ld faces: ours %9.1f us, Blender %9.1f us; area "
                        "%.4f / %.4f, height %.4f / %.4f, radius %.4f / %.4f: %s\n",
                        what.c_str(), ours.vertices, ours.faces, mine * 1e6, theirs * 1e6,
                        ours.area, peer.surface.area, ours.height, peer.surface.height, ours.radius,
                        peer.surface.radius, alike ? "alike" : "DIFFERENT");
            ratios.AddTimes(what, "Blender (bpy.ops, bmesh)", mine, theirs);
#ifdef QV_HAVE_CGAL
            if (shape == Shape::kPlane) {
                long v = 0, f = 0;
                const double cgal =
                    bench::Median3([&] { return CgalGridSeconds(Around(shape, scale), &v, &f); });
                std::printf("%-24s %7ld vertices %7ld faces: CGAL make_grid %9.1f us%s\n",
                            what.c_str(), v, f, cgal * 1e6,
                            v == ours.vertices && f == ours.faces ? "" : " (counts DIFFER)");
                ratios.AddTimes(what, "CGAL make_grid", mine, cgal);
            }
#endif
        }
    }
    std::printf("\ncounts equal and surfaces within 1e-3 of their size: %s\n",
                allAlike ? "yes, every shape" : "NO");
    ratios.Print();
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return allAlike ? 0 : 1;
}
