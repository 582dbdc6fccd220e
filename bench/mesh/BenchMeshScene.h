// Shared by the mesh benchmarks: bumpy spheres as plain index grids, meshes made from them,
// and the Embree scene of a grid (one triangle geometry) for the peer side of ray picks.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/mesh/Mesh.h"

#ifdef QV_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

namespace benchmesh {
using bench::Clock;
using bench::Seconds;

// A bumpy UV sphere: `rings` rings of `segments` vertices and two poles, 2 x rings x segments
// faces, counter-clockwise from outside.
struct Grid {
    // The top pole comes first, then the rings from top to bottom, then the bottom pole; indices
    // count in this order.
    std::vector<OSIVector3> points;
    std::vector<uint32_t> indices; // 3 per face
};

// Needs at least one ring. 50 rings of 100 segments give 5002 points and 100 + 2 x 49 x 100 + 100
// = 10000 faces.
inline Grid BumpySphere(int rings, int segments) {
    Grid g;
    const double pi = std::acos(-1.0);
    g.points.push_back({0, 1, 0});
    for (int i = 1; i <= rings; ++i) {
        // Dividing by rings + 1 keeps each ring strictly between the poles, so no ring collapses
        // to a point.
        const double phi = pi * i / (rings + 1);
        for (int j = 0; j < segments; ++j) {
            const double theta = 2 * pi * j / segments;
            // The radius stays within 0.95 and 1.05. Seven whole waves round the axis let the
            // surface meet itself at the seam, and the bumps fade to nothing at the poles, which
            // lie at radius 1.
            const double r = 1.0 + 0.05 * std::sin(7 * theta) * std::sin(5 * phi);
            g.points.push_back({float(r * std::sin(phi) * std::sin(theta)),
                                float(r * std::cos(phi)),
                                float(r * std::sin(phi) * std::cos(theta))});
        }
    }
    g.points.push_back({0, -1, 0});
    // Rings count from 0 here, and the leading 1 skips the top pole. The remainder closes the
    // seam: with 100 segments, at(0, 100) is 1, the same vertex as at(0, 0).
    auto at = [&](int ring, int j) { return uint32_t(1 + ring * segments + j % segments); };
    const uint32_t bottom = uint32_t(g.points.size() - 1);
    for (int j = 0; j < segments; ++j)
        g.indices.insert(g.indices.end(), {0, at(0, j), at(0, j + 1)});
    // Each quad between neighbouring rings is split along the diagonal from (i, j + 1) to (i + 1,
    // j). A single ring has no such band, leaving only the two fans at the poles.
    for (int i = 0; i + 1 < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            g.indices.insert(g.indices.end(), {at(i, j + 1), at(i, j), at(i + 1, j)});
            g.indices.insert(g.indices.end(), {at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
        }
    }
    // The later vertex comes first here, the reverse of the top fan, so that these faces also wind
    // counter-clockwise seen from outside.
    for (int j = 0; j < segments; ++j)
        g.indices.insert(g.indices.end(), {bottom, at(rings - 1, j + 1), at(rings - 1, j)});
    return g;
}

// The caller owns the returned mesh and deletes it.
inline Mesh* MeshOf(const Grid& g) {
    const int32_t nf = int32_t(g.indices.size() / 3);
    Mesh* m = Mesh::Create(int32_t(g.points.size()), nf);
    // The mesh keeps its vertices in a linked list; this table lets a grid index reach its vertex
    // directly.
    std::vector<MeshVertex*> table;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        table.push_back(v);
    for (size_t i = 0; i < table.size(); ++i)
        table[i]->position = g.points[i];
    // Runs on across faces, taking three indices for each.
    size_t at = 0;
    for (MeshFace* f = m->faces; f; f = f->next) {
        for (MeshCorner& c : f->corner)
            c.vertex = table[g.indices[at++]];
    }
    return m;
}

#ifdef QV_HAVE_EMBREE
// An Embree scene of the grid on a device with the given configuration.
class EmbreeScene {
public:
    // Only a reference to the grid is kept, so the grid must outlive this object.
    EmbreeScene(const char* config, const Grid& g) : device_(rtcNewDevice(config)), grid_(g) {}
    ~EmbreeScene() {
        if (scene_) rtcReleaseScene(scene_);
        rtcReleaseDevice(device_);
    }
    // A copy would release the same device and scene handles a second time.
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;

    // A fresh scene with its buffers filled; only the commit (the build) is timed.
    double Build() {
        // Repeated timing runs call this again; the previous scene goes first, outside the timed
        // part.
        if (scene_) rtcReleaseScene(scene_);
        scene_ = rtcNewScene(device_);
        RTCGeometry geom = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        // The geometry allocates and owns both buffers; they are filled through the returned
        // pointers before the commit.
        auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0,
                                                               RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                               grid_.points.size()));
        for (size_t i = 0; i < grid_.points.size(); ++i) {
            vb[3 * i] = grid_.points[i].x;
            vb[3 * i + 1] = grid_.points[i].y;
            vb[3 * i + 2] = grid_.points[i].z;
        }
        auto* ib = static_cast<uint32_t*>(
            rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(uint32_t), grid_.indices.size() / 3));
        std::copy(grid_.indices.begin(), grid_.indices.end(), ib);
        rtcCommitGeometry(geom);
        rtcAttachGeometry(scene_, geom);
        // The scene holds its own reference once the geometry is attached, so this drops only the
        // local one.
        rtcReleaseGeometry(geom);
        const auto t0 = Clock::now();
        rtcCommitScene(scene_);
        return Seconds(t0);
    }

    // Rays per second; *ts gets each ray's t (-1 for a miss).
    double Trace(const std::vector<OSIRay>& rays, std::vector<float>* ts) const {
        // Build must have run before, and *ts must already hold at least one entry per ray.
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        const auto t0 = Clock::now();
        for (size_t i = 0; i < rays.size(); ++i) {
            // Set up anew for each ray, because a hit overwrites tfar and geomID.
            RTCRayHit rh{};
            rh.ray.org_x = rays[i].origin.x;
            rh.ray.org_y = rays[i].origin.y;
            rh.ray.org_z = rays[i].origin.z;
            rh.ray.dir_x = rays[i].direction.x;
            rh.ray.dir_y = rays[i].direction.y;
            rh.ray.dir_z = rays[i].direction.z;
            rh.ray.tnear = 0.0f;
            // No far limit; on a hit Embree replaces it with the hit's t, measured in lengths of
            // the direction, which is not normalised.
            rh.ray.tfar = HUGE_VALF;
            rh.ray.mask = 0xFFFFFFFF;
            // Stays invalid when nothing is hit, which is how a miss is told below.
            rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene_, &context, &rh);
            (*ts)[i] = rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1.0f : rh.ray.tfar;
        }
        return double(rays.size()) / Seconds(t0);
    }

private:
    RTCDevice device_;
    const Grid& grid_;
    // Null until the first Build, which the destructor allows for.
    RTCScene scene_ = nullptr;
};
#endif

} // namespace benchmesh
