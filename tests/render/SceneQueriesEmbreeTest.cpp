// The nearest-hit queries against an independent ray tracer (Embree's rtcIntersect1) on random
// rays into random meshes: the same face and the same distance, differences only where a ray
// meets an edge (two faces at one distance, or one tracer counting a hit on an edge the other
// does not), counted and printed.
#include <embree3/rtcore.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include "render/core/SurfaceSample.h"
#include "render/queries/SceneQueries.h"
#include "tests/render/RenderTestSupport.h"

namespace rendertest {
namespace {

using SceneQueriesEmbreeTest = RenderTest;

constexpr int kMeshes = 4;
constexpr int kTrianglesPerMesh = 600;
constexpr int kRays = 100000;

// Some random triangles of about `size` around points of the box [-5, 5]^3 (world space).
void RandomSoup(std::mt19937& rng, std::vector<OSIVector3>* points, std::vector<Tri>* tris) {
    std::uniform_real_distribution<float> centre(-5.0f, 5.0f), offset(-0.6f, 0.6f);
    for (int i = 0; i < kTrianglesPerMesh; ++i) {
        const OSIVector3 c{centre(rng), centre(rng), centre(rng)};
        const int32_t base = int32_t(points->size());
        for (int k = 0; k < 3; ++k)
            points->push_back({c.x + offset(rng), c.y + offset(rng), c.z + offset(rng)});
        tris->push_back({base, base + 1, base + 2});
    }
}

// The crossing's t in long doubles, the judge where the two tracers' floats differ.
long double ExactT(const float o[3], const float d[3], const MeshFace* f) {
    long double p[3][3];
    for (int k = 0; k < 3; ++k) {
        const OSIVector3& c = f->corner[k].vertex->position;
        p[k][0] = c.x;
        p[k][1] = c.y;
        p[k][2] = c.z;
    }
    long double n[3], e1[3], e2[3];
    for (int a = 0; a < 3; ++a) {
        e1[a] = p[1][a] - p[0][a];
        e2[a] = p[2][a] - p[0][a];
    }
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    long double num = 0, den = 0;
    for (int a = 0; a < 3; ++a) {
        num += n[a] * (p[0][a] - o[a]);
        den += n[a] * d[a];
    }
    return num / den;
}

bool OnAnEdge(float u, float v) {
    constexpr float kEdge = 1e-4f;
    return std::fabs(u) < kEdge || std::fabs(v) < kEdge || std::fabs(1.0f - u - v) < kEdge;
}

TEST_F(SceneQueriesEmbreeTest, NearestHitsAgreeWithEmbree) {
    std::mt19937 rng(4049);
    AddCamera();
    std::vector<Mesh*> meshes;
    for (int m = 0; m < kMeshes; ++m) {
        std::vector<OSIVector3> points;
        std::vector<Tri> tris;
        RandomSoup(rng, &points, &tris);
        meshes.push_back(AddMesh(points, tris));
    }
    SetOutput(8, 8, 0);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    SceneQueries& q = r->context.queries;

    // The same triangles, in render space, for Embree.
    RTCDevice device = rtcNewDevice(nullptr);
    ASSERT_NE(device, nullptr);
    RTCScene scene = rtcNewScene(device);
    std::map<std::pair<unsigned, unsigned>, const MeshFace*> faceOf;
    for (Mesh* mesh : meshes) {
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        std::vector<const MeshFace*> faces;
        for (MeshFace* f = mesh->faces; f; f = f->next)
            faces.push_back(f);
        auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * faces.size()));
        auto* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), faces.size()));
        for (size_t i = 0; i < faces.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                const OSIVector3& p = faces[i]->corner[k].vertex->position;
                vb[9 * i + 3 * size_t(k)] = p.x;
                vb[9 * i + 3 * size_t(k) + 1] = p.y;
                vb[9 * i + 3 * size_t(k) + 2] = p.z;
                ib[3 * i + size_t(k)] = unsigned(3 * i + size_t(k));
            }
        rtcCommitGeometry(g);
        const unsigned id = rtcAttachGeometry(scene, g);
        rtcReleaseGeometry(g);
        for (size_t i = 0; i < faces.size(); ++i)
            faceOf[{id, unsigned(i)}] = faces[i];
    }
    rtcCommitScene(scene);
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);

    std::uniform_real_distribution<float> origin(-7.0f, 7.0f), dir(-1.0f, 1.0f);
    int hits = 0, sameFace = 0, edgeTies = 0, other = 0, theirRounding = 0;
    float worstT = 0.0f;
    for (int i = 0; i < kRays; ++i) {
        const float o[3] = {origin(rng), origin(rng), origin(rng) - 10.0f};
        const float d[3] = {dir(rng), dir(rng), dir(rng)};
        RTCRayHit rh{};
        rh.ray.org_x = o[0];
        rh.ray.org_y = o[1];
        rh.ray.org_z = o[2];
        rh.ray.dir_x = d[0];
        rh.ray.dir_y = d[1];
        rh.ray.dir_z = d[2];
        rh.ray.tnear = 0.0f;
        rh.ray.tfar = INFINITY;
        rh.ray.mask = 0xFFFFFFFFu;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        const bool theirs = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;

        SurfaceSample s;
        const bool ours = q.SceneNearestHit(o, d, s);
        float distance = -1.0f;
        EXPECT_EQ(q.SceneNearestHitDistance(o, d, &distance), ours);
        float t = -1.0f;
        if (ours) {
            float u, v;
            ASSERT_TRUE(RayTriangleIntersect(o, d, s.face, &u, &v, &t));
            EXPECT_EQ(u, s.u);
            EXPECT_EQ(v, s.v);
            EXPECT_EQ(distance, t); // both queries find the same nearest distance
        }
        if (!ours && !theirs) continue;
        ++hits;
        if (ours && theirs && faceOf[{rh.hit.geomID, rh.hit.primID}] == s.face) {
            ++sameFace;
            const float rel = std::fabs(t - rh.ray.tfar) / rh.ray.tfar;
            if (rel > 1e-5f) {
                // Grazing rays: Embree's float t drifts; ours must then sit on the exact one.
                const long double exact = ExactT(o, d, s.face);
                EXPECT_LE(std::fabs((t - exact) / exact), 1e-6L) << "ray " << i;
                ++theirRounding;
            } else {
                worstT = std::max(worstT, rel);
            }
            continue;
        }
        // A difference: both at one distance (a shared edge or a crossing), or a hit on an edge
        // that the other tracer does not count.
        const bool tie = ours && theirs && std::fabs(t - rh.ray.tfar) <= 1e-5f * rh.ray.tfar;
        const bool edge = (ours && !theirs && OnAnEdge(s.u, s.v)) ||
                          (theirs && !ours && OnAnEdge(rh.hit.u, rh.hit.v));
        if (tie || edge)
            ++edgeTies;
        else
            ++other;
    }
    std::printf("%d rays, %d hit: %d on the same face (t within %.2g relative, %d more where "
                "Embree's t is off the exact one by more), %d edge ties, %d other differences\n",
                kRays, hits, sameFace, double(worstT), theirRounding, edgeTies, other);
    EXPECT_LE(theirRounding, hits / 1000);
    EXPECT_GT(hits, kRays / 10);
    EXPECT_EQ(other, 0);
    EXPECT_LE(edgeTies, hits / 1000);
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
}

} // namespace
} // namespace rendertest
