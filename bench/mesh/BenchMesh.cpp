// Mesh benchmark on bumpy spheres of the sizes given as arguments (triangles; 10000, 100000 and
// 1000000 when none): face-tree build time and ray picks per second through the tree, next to
// brute force over all faces and to Embree (rtcIntersect1) on the same mesh and rays, with a
// device of one thread and one with its default threads; and vertex-normal recomputation next
// to a straightforward indexed loop. Both sides are timed alike: warm, the build alone (buffers
// filled beforehand), rays in one loop storing each hit's t, vertex normals as the time per call
// over repeated calls, checks after the timing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/mesh/BenchMeshScene.h"
#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/mesh/Mesh.h"

namespace {
using bench::Clock;
using bench::Seconds;
using benchmesh::BumpySphere;
using benchmesh::Grid;
using benchmesh::MeshOf;
#ifdef QV_HAVE_EMBREE
using benchmesh::EmbreeScene;
#endif

std::vector<OSIRay> Rays(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<OSIRay> rays;
    for (int i = 0; i < n; ++i) {
        OSIVector3 o{u(rng), u(rng), u(rng)};
        const float len = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z) + 1e-6f;
        o = {o.x / len * 3, o.y / len * 3, o.z / len * 3};
        const OSIVector3 target{u(rng) * 0.8f, u(rng) * 0.8f, u(rng) * 0.8f};
        OSIVector3 d;
        target.Subtract(d, o);
        rays.push_back({o, d});
    }
    return rays;
}

// The reference: face normals into an array, summed per vertex through the index table.
void ReferenceNormals(const Grid& g, std::vector<OSIVector3>& out) {
    out.assign(g.points.size(), {0, 0, 0});
    for (size_t f = 0; f < g.indices.size(); f += 3) {
        const OSIVector3& a = g.points[g.indices[f]];
        OSIVector3 e1, e2, n;
        g.points[g.indices[f + 1]].Subtract(e1, a);
        g.points[g.indices[f + 2]].Subtract(e2, a);
        e1.Cross(n, e2);
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0) n = {n.x / len, n.y / len, n.z / len};
        for (int k = 0; k < 3; ++k)
            out[g.indices[f + size_t(k)]].Add(out[g.indices[f + size_t(k)]], n);
    }
    for (OSIVector3& n : out) {
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0) n = {n.x / len, n.y / len, n.z / len};
    }
}

void RunSize(long triangles, bench::Ratios* ratios) {
    // 2 x rings x segments faces with twice as many segments as rings.
    const int rings = std::max(2, int(std::lround(std::sqrt(double(triangles) / 4.0))));
    const Grid grid = BumpySphere(rings, 2 * rings);
    Mesh* mesh = MeshOf(grid);
    const long faces = mesh->CountFaces(false);
    const std::string size = std::to_string(faces) + " triangles";
    std::printf("\nmesh: %d vertices, %ld triangles\n", mesh->CountVertices(false), faces);

    const std::vector<OSIRay> rays = Rays(200000);
    std::vector<float> treeT(rays.size());
    std::vector<std::function<double()>> builds = {[&] {
        const auto t0 = Clock::now();
        if (mesh->BuildFaceTree(0) != 0) std::exit(1);
        return Seconds(t0);
    }};
    std::vector<std::function<double()>> traces = {[&] {
        const auto t0 = Clock::now();
        for (size_t i = 0; i < rays.size(); ++i) {
            const RayPick p = BoxTreePickRay(mesh->FaceTree(), rays[i]);
            treeT[i] = p.face ? p.t : -1.0f;
        }
        return double(rays.size()) / Seconds(t0);
    }};
#ifdef QV_HAVE_EMBREE
    const char* const configs[2] = {"threads=1", ""};
    const char* const names[2] = {"Embree 1 thread", "Embree default"};
    std::vector<std::unique_ptr<EmbreeScene>> embree;
    std::vector<std::vector<float>> embreeT(2, std::vector<float>(rays.size()));
    for (int k = 0; k < 2; ++k) {
        embree.push_back(std::make_unique<EmbreeScene>(configs[k], grid));
        builds.push_back([&, k] { return embree[size_t(k)]->Build(); });
        traces.push_back([&, k] { return embree[size_t(k)]->Trace(rays, &embreeT[size_t(k)]); });
    }
#endif
    const std::vector<double> build = bench::Medians3(builds);
    const std::vector<double> rate = bench::Medians3(traces);
    std::printf("face tree build:                   %8.2f ms\n", build[0] * 1e3);
    std::printf("rays through the tree:             %10.0f rays/s\n", rate[0]);

    const size_t bruteCount = 20;
    int agree = 0;
    const auto t0 = Clock::now();
    for (size_t i = 0; i < bruteCount; ++i) {
        const RayPick p = FaceListPickRay(mesh->faces, rays[i]);
        agree += (p.face ? p.t : -1.0f) == treeT[i];
    }
    const double bruteRate = double(bruteCount) / Seconds(t0);
    std::printf("rays brute force:                  %10.1f rays/s  (%d of %zu picks equal the "
                "tree's)\n",
                bruteRate, agree, bruteCount);

#ifdef QV_HAVE_EMBREE
    for (size_t k = 0; k < 2; ++k) {
        int close = 0;
        for (size_t i = 0; i < rays.size(); ++i) {
            const float t = embreeT[k][i];
            close += std::fabs(t - treeT[i]) <= 1e-4f * std::max(1.0f, std::fabs(t));
        }
        std::printf("%-18s scene build:      %8.2f ms\n", names[k], build[k + 1] * 1e3);
        std::printf("%-18s rays:             %10.0f rays/s  (%d of %zu hits agree with the "
                    "tree)\n",
                    names[k], rate[k + 1], close, rays.size());
        ratios->AddTimes("tree build, " + size, names[k], build[0], build[k + 1]);
        ratios->AddSpeeds("ray picks, " + size, names[k], rate[0], rate[k + 1]);
    }
#else
    std::printf("Embree: not built in\n");
#endif

    mesh->FreeFaceTree();
    mesh->BuildVertexFaceRings();
    std::vector<OSIVector3> normals;
    // A call at 10k faces takes well under a millisecond, as long as the timer's and the
    // machine's noise: each side is called again and again for its sample.
    const double sample = 0.02;
    const std::vector<double> normalTimes = bench::Medians3(
        {[&] {
             return bench::SecondsPerCall(
                 [&] {
                     mesh->ComputeFaceNormals();
                     mesh->ComputeVertexNormals();
                 },
                 sample);
         },
         [&] { return bench::SecondsPerCall([&] { ReferenceNormals(grid, normals); }, sample); }});
    const double ours = normalTimes[0], reference = normalTimes[1];
    std::printf("vertex normals (rings):            %8.2f ms\n", ours * 1e3);
    std::printf("vertex normals (reference):        %8.2f ms\n", reference * 1e3);
    ratios->AddTimes("vertex normals, " + size, "indexed loop", ours, reference);
    delete mesh;
}
} // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        const long n = std::strtol(argv[i], nullptr, 10);
        if (n < 8) {
            std::fprintf(stderr, "usage: bench_mesh [triangles...]\n");
            return 2;
        }
        sizes.push_back(n);
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000};
    bench::Ratios ratios;
    for (long n : sizes)
        RunSize(n, &ratios);
    ratios.Print();
    return 0;
}
