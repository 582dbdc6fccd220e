// The camera views' pick in scenes of 10, 100 and 1000 bumpy spheres (1M triangles in all, or
// the total given as the argument): CT::FindObjectAt, which the selection tool calls on every
// drag event, through its trees (the first pick, which makes them, and a press, which compares
// every face with them, timed apart), next to Embree (rtcIntersect1) on the same triangles in
// one scene, whose build time is printed apart. The hits are compared after the timing: the
// same object as asking every object, and the same object and distance as Embree, for every
// ray. Each scene's drag pick is also set against the goal of 1 ms.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/mesh/BenchMeshScene.h"
#include "scene/object/Object.h"
#include "scene/object/ScenePickTree.h"
#include "tools/create/CT.h"

namespace {
using bench::Clock;
using bench::Seconds;
using benchmesh::Grid;

constexpr int kRays = 40;
constexpr float kSpacing = 3.0f;

struct Scene {
    std::vector<Mesh*> meshes;
    Grid all;                        // every sphere's triangles in world space, one grid
    std::vector<uint32_t> firstPrim; // the first triangle of each sphere in `all`
    std::vector<OSIVector3> centres;
};

Scene MakeScene(int count, long total) {
    Scene s;
    const long each = total / count;
    const int rings = std::max(2, int(std::lround(std::sqrt(double(each) / 4.0))));
    const Grid sphere = benchmesh::BumpySphere(rings, 2 * rings);
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int k = 0; k < count; ++k) {
        const OSIVector3 c{kSpacing * float(k % side), 0.0f, -kSpacing * float(k / side)};
        Grid g = sphere;
        for (OSIVector3& p : g.points)
            p = {p.x + c.x, p.y + c.y, p.z + c.z};
        Mesh* m = benchmesh::MeshOf(g); // in the scene's root list, world = its own points
        m->flags |= kObjectInCameraViews;
        s.meshes.push_back(m);
        s.centres.push_back(c);
        s.firstPrim.push_back(uint32_t(s.all.indices.size() / 3));
        const uint32_t base = uint32_t(s.all.points.size());
        s.all.points.insert(s.all.points.end(), g.points.begin(), g.points.end());
        for (uint32_t i : g.indices)
            s.all.indices.push_back(base + i);
    }
    return s;
}

// Unit rays from a viewer above and in front of the scene towards random spheres, a little off
// their centres, so most hit and some miss.
std::vector<OSIRay> Rays(const Scene& s) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, s.centres.size() - 1);
    std::uniform_real_distribution<float> off(-1.2f, 1.2f);
    const OSIVector3 eye{s.centres.back().x * 0.5f, 40.0f, 60.0f};
    std::vector<OSIRay> rays;
    for (int i = 0; i < kRays; ++i) {
        const OSIVector3 c = s.centres[pick(rng)];
        OSIVector3 d{c.x + off(rng) - eye.x, c.y + off(rng) - eye.y, c.z + off(rng) - eye.z};
        const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        rays.push_back({eye, {d.x / n, d.y / n, d.z / n}});
    }
    return rays;
}

// The pick as it was before the trees: every object asked in list order.
Object* AskEveryObject(const OSIRay& ray) {
    Object::BuildFlatList();
    float best = 10000000.0f;
    Object* result = nullptr;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        float distance = best;
        if (o->PickDistance(ray, &distance) && distance > 0.0f && distance < best) {
            best = distance;
            result = o;
        }
    }
    return result;
}

void RunScene(int count, long total, bench::Ratios* ratios) {
    Scene s = MakeScene(count, total);
    const std::vector<OSIRay> rays = Rays(s);
    std::printf("\n%d meshes, %zu triangles in all, %d rays\n", count, s.all.indices.size() / 3,
                kRays);
    std::vector<Object*> ours(rays.size());
    const auto pickAll = [&] {
        for (size_t i = 0; i < rays.size(); ++i) {
            int32_t bits = 0;
            ours[i] = CT::FindObjectAt(nullptr, rays[i], &bits);
        }
    };
    // The first pick makes the tree over the objects and the face tree of the object it reaches;
    // a press compares every face with the trees. The drag events that follow find the trees
    // made (the first pass of the rays makes those of the objects they reach).
    const auto t0 = Clock::now();
    int32_t firstBits = 0;
    CT::FindObjectAt(nullptr, rays[0], &firstBits);
    const double first = Seconds(t0);
    pickAll();
    const double press = bench::Median3([&] {
        ScenePickTree::Shared().RecheckScene();
        const auto t = Clock::now();
        int32_t bits = 0;
        CT::FindObjectAt(nullptr, rays[0], &bits);
        return Seconds(t);
    });
    std::vector<std::function<double()>> runs = {
        [&] { return double(rays.size()) / bench::SecondsPerCall(pickAll, 0.2); }};
#ifdef QV_HAVE_EMBREE
    benchmesh::EmbreeScene embree("threads=1", s.all);
    const double build = bench::Median3([&] { return embree.Build(); });
    // Embree's calls are short: the same rays many times over for a measurable span.
    const int repeat = 2000;
    std::vector<OSIRay> many;
    for (int r = 0; r < repeat; ++r)
        many.insert(many.end(), rays.begin(), rays.end());
    std::vector<float> theirs(many.size());
    runs.push_back([&] { return embree.Trace(many, &theirs); });
#endif
    const std::vector<double> rate = bench::Medians3(runs);
    int same = 0;
    for (size_t i = 0; i < rays.size(); ++i)
        same += ours[i] == AskEveryObject(rays[i]);
    std::printf("CT::FindObjectAt, first:   %10.2f ms (the trees made)\n", first * 1e3);
    std::printf("CT::FindObjectAt, a press: %10.2f ms (every face compared with the trees)\n",
                press * 1e3);
    std::printf("CT::FindObjectAt, drag:    %10.1f picks/s  (%.4f ms per drag event; %d of %zu "
                "picks as asking every object)\n",
                rate[0], 1e3 / rate[0], same, rays.size());
#ifdef QV_HAVE_EMBREE
    // Same object (the sphere its triangle belongs to) and distance for every ray.
    int agree = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        float ourT = -1.0f;
        if (ours[i]) (void)ours[i]->PickDistance(rays[i], &ourT);
        const float t = theirs[i];
        Object* hit = nullptr;
        if (t >= 0.0f) {
            // The nearest hit's sphere: the one whose surface lies at t along the ray.
            OSIVector3 p;
            rays[i].PointAt(p, t);
            float best = 1e30f;
            for (size_t k = 0; k < s.centres.size(); ++k) {
                const float dx = p.x - s.centres[k].x, dy = p.y - s.centres[k].y,
                            dz = p.z - s.centres[k].z;
                const float d = dx * dx + dy * dy + dz * dz;
                if (d < best) best = d, hit = s.meshes[k];
            }
        }
        agree += hit == ours[i] && (t < 0 || std::fabs(ourT - t) <= 1e-4f * std::max(1.0f, t));
    }
    std::printf("Embree 1 thread scene build: %8.2f ms\n", build * 1e3);
    // A ray that only grazes a sphere's silhouette may count as a hit on one side alone.
    std::printf("Embree 1 thread rays:      %10.0f rays/s  (%d of %zu picks agree)\n", rate[1],
                agree, rays.size());
    ratios->AddSpeeds("scene pick, " + std::to_string(count) + " meshes", "Embree rtcIntersect1",
                      rate[0], rate[1]);
#else
    std::printf("Embree: not built in\n");
#endif
    ratios->AddTimes("scene pick, " + std::to_string(count) + " meshes", "goal 1 ms", 1.0 / rate[0],
                     1e-3);
    for (Mesh* m : s.meshes)
        delete m;
}
} // namespace

int main(int argc, char** argv) {
    long total = 1000000;
    if (argc > 1) {
        total = std::strtol(argv[1], nullptr, 10);
        if (total < 1000) {
            std::fprintf(stderr, "usage: bench_pickscene [triangles in all, at least 1000]\n");
            return 2;
        }
    }
    bench::Ratios ratios;
    for (int count : {10, 100, 1000})
        RunScene(count, total, &ratios);
    ratios.Print();
    return 0;
}
