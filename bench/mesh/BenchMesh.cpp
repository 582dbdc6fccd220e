// Mesh benchmark on a 1M-triangle closed mesh: face-tree build time and ray picks per second
// through the tree, next to brute force over all faces and to Embree (rtcIntersect1) on the same
// mesh and rays; and vertex-normal recomputation next to a straightforward indexed loop.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/mesh/Mesh.h"

#ifdef QV_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A bumpy UV sphere: `rings` rings of `segments` vertices and two poles, 2 x rings x segments
// faces, counter-clockwise from outside.
struct Grid {
    std::vector<OSIVector3> points;
    std::vector<uint32_t> indices; // 3 per face
};

Grid BumpySphere(int rings, int segments) {
    Grid g;
    const double pi = std::acos(-1.0);
    g.points.push_back({0, 1, 0});
    for (int i = 1; i <= rings; ++i) {
        const double phi = pi * i / (rings + 1);
        for (int j = 0; j < segments; ++j) {
            const double theta = 2 * pi * j / segments;
            const double r = 1.0 + 0.05 * std::sin(7 * theta) * std::sin(5 * phi);
            g.points.push_back({float(r * std::sin(phi) * std::sin(theta)),
                                float(r * std::cos(phi)),
                                float(r * std::sin(phi) * std::cos(theta))});
        }
    }
    g.points.push_back({0, -1, 0});
    auto at = [&](int ring, int j) { return uint32_t(1 + ring * segments + j % segments); };
    const uint32_t bottom = uint32_t(g.points.size() - 1);
    for (int j = 0; j < segments; ++j)
        g.indices.insert(g.indices.end(), {0, at(0, j), at(0, j + 1)});
    for (int i = 0; i + 1 < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            g.indices.insert(g.indices.end(), {at(i, j + 1), at(i, j), at(i + 1, j)});
            g.indices.insert(g.indices.end(), {at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
        }
    }
    for (int j = 0; j < segments; ++j)
        g.indices.insert(g.indices.end(), {bottom, at(rings - 1, j + 1), at(rings - 1, j)});
    return g;
}

Mesh* MeshOf(const Grid& g) {
    const int32_t nf = int32_t(g.indices.size() / 3);
    Mesh* m = Mesh::Create(int32_t(g.points.size()), nf);
    std::vector<MeshVertex*> table;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        table.push_back(v);
    for (size_t i = 0; i < table.size(); ++i)
        table[i]->position = g.points[i];
    size_t at = 0;
    for (MeshFace* f = m->faces; f; f = f->next) {
        for (MeshCorner& c : f->corner)
            c.vertex = table[g.indices[at++]];
    }
    return m;
}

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
} // namespace

int main() {
    const Grid grid = BumpySphere(500, 1000);
    Mesh* mesh = MeshOf(grid);
    std::printf("mesh: %d vertices, %d triangles\n", mesh->CountVertices(false),
                mesh->CountFaces(false));

    double build = HUGE_VAL;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        mesh->BuildFaceTree(0);
        build = std::min(build, Seconds(t0, Clock::now()));
    }
    std::printf("face tree build:            %8.1f ms\n", build * 1e3);

    const std::vector<OSIRay> rays = Rays(200000);
    std::vector<float> treeT(rays.size());
    auto t0 = Clock::now();
    for (size_t i = 0; i < rays.size(); ++i) {
        const RayPick p = BoxTreePickRay(mesh->FaceTree(), rays[i]);
        treeT[i] = p.face ? p.t : -1.0f;
    }
    const double treeRate = double(rays.size()) / Seconds(t0, Clock::now());
    std::printf("rays through the tree:      %10.0f rays/s\n", treeRate);

    const size_t bruteCount = 20;
    int agree = 0;
    t0 = Clock::now();
    for (size_t i = 0; i < bruteCount; ++i) {
        const RayPick p = FaceListPickRay(mesh->faces, rays[i]);
        agree += (p.face ? p.t : -1.0f) == treeT[i];
    }
    const double bruteRate = double(bruteCount) / Seconds(t0, Clock::now());
    std::printf("rays brute force:           %10.1f rays/s  (%d of %zu picks equal the tree's)\n",
                bruteRate, agree, bruteCount);

#ifdef QV_HAVE_EMBREE
    {
        RTCDevice device = rtcNewDevice(nullptr);
        const auto e0 = Clock::now();
        RTCScene scene = rtcNewScene(device);
        RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0,
                                                               RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                               grid.points.size()));
        for (size_t i = 0; i < grid.points.size(); ++i) {
            vb[3 * i] = grid.points[i].x;
            vb[3 * i + 1] = grid.points[i].y;
            vb[3 * i + 2] = grid.points[i].z;
        }
        auto* ib = static_cast<uint32_t*>(
            rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(uint32_t), grid.indices.size() / 3));
        std::copy(grid.indices.begin(), grid.indices.end(), ib);
        rtcCommitGeometry(geom);
        rtcAttachGeometry(scene, geom);
        rtcReleaseGeometry(geom);
        rtcCommitScene(scene);
        std::printf("Embree scene build:         %8.1f ms\n", Seconds(e0, Clock::now()) * 1e3);
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        int close = 0;
        t0 = Clock::now();
        for (size_t i = 0; i < rays.size(); ++i) {
            RTCRayHit rh{};
            rh.ray.org_x = rays[i].origin.x;
            rh.ray.org_y = rays[i].origin.y;
            rh.ray.org_z = rays[i].origin.z;
            rh.ray.dir_x = rays[i].direction.x;
            rh.ray.dir_y = rays[i].direction.y;
            rh.ray.dir_z = rays[i].direction.z;
            rh.ray.tnear = 0.0f;
            rh.ray.tfar = HUGE_VALF;
            rh.ray.mask = 0xFFFFFFFF;
            rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene, &context, &rh);
            const float t = rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1.0f : rh.ray.tfar;
            close += std::fabs(t - treeT[i]) <= 1e-4f * std::max(1.0f, std::fabs(t));
        }
        const double embreeRate = double(rays.size()) / Seconds(t0, Clock::now());
        std::printf("rays through Embree:        %10.0f rays/s  (%d of %zu hits agree with the "
                    "tree)\n",
                    embreeRate, close, rays.size());
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
#else
    std::printf("Embree: not built in\n");
#endif

    mesh->FreeFaceTree();
    mesh->BuildVertexFaceRings();
    double ours = HUGE_VAL, reference = HUGE_VAL;
    std::vector<OSIVector3> normals;
    for (int i = 0; i < 3; ++i) {
        auto a = Clock::now();
        mesh->ComputeFaceNormals();
        mesh->ComputeVertexNormals();
        ours = std::min(ours, Seconds(a, Clock::now()));
        a = Clock::now();
        ReferenceNormals(grid, normals);
        reference = std::min(reference, Seconds(a, Clock::now()));
    }
    std::printf("vertex normals (rings):     %8.1f ms\n", ours * 1e3);
    std::printf("vertex normals (reference): %8.1f ms\n", reference * 1e3);
    delete mesh;
    return 0;
}
