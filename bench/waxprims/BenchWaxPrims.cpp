// Wax primitives benchmark: the wax sphere (ellipsoid kernel) and the wax cube (sampled density,
// 216 samples per grid point) built by their tools at 24^3, 48^3 and 96^3 (the field filled and
// polygonised), next to OpenVDB's tools::createLevelSetSphere and tools::createLevelSetCube
// followed by tools::volumeToMesh at the same resolution (one voxel per grid step, the same
// sphere radius and cube edge in voxels). Prints time and triangles of each (median of three
// runs), then the ours / peer speed ratios.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "geometry/volume/Wax.h"
#include "platform/io/OSIFile.h"
#include "scene/object/MeshRecords.h"
#include "tools/create/CTNewWaxTools.h"

#ifdef QV_HAVE_OPENVDB
#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetPlatonic.h>
#include <openvdb/tools/LevelSetSphere.h>
#include <openvdb/tools/VolumeToMesh.h>
#endif

namespace {

struct Result {
    double ms = 0.0;
    size_t triangles = 0;
};

size_t CountFaces(const Object* o) {
    size_t n = 0;
    for (const MeshFace* f = o->faces; f; f = f->next)
        ++n;
    return n;
}

// One build by the tool, timed; the new Wax (the last root object) counted and deleted.
Result RunOurs(CTNewWax* tool, int n) {
    Result r;
    tool->gridX = tool->gridY = tool->gridZ = n;
    tool->buildOnClick = 1;
    r.ms = bench::Median3([&] {
        const auto start = bench::Clock::now();
        tool->BuildWax();
        const double ms = bench::Seconds(start) * 1e3;
        Object* last = Object::RootList();
        while (last && last->GetNextSibling())
            last = last->GetNextSibling();
        if (dynamic_cast<Wax*>(last)) {
            r.triangles = CountFaces(last);
            delete last;
        }
        return ms;
    });
    return r;
}

#ifdef QV_HAVE_OPENVDB
template <class Make> Result RunPeer(Make make) {
    Result r;
    r.ms = bench::Median3([&] {
        const auto start = bench::Clock::now();
        openvdb::FloatGrid::Ptr grid = make();
        std::vector<openvdb::Vec3s> points;
        std::vector<openvdb::Vec3I> triangles;
        std::vector<openvdb::Vec4I> quads;
        openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0);
        const double ms = bench::Seconds(start) * 1e3;
        r.triangles = triangles.size() + 2 * quads.size();
        return ms;
    });
    return r;
}
#endif

} // namespace

int main() {
#ifdef QV_HAVE_OPENVDB
    openvdb::initialize();
#endif
    // The tools' icons come from the built program folder beside the bench folder.
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    OSISetProgramFolder((exe.parent_path().parent_path() / "Quelvaris").string());
    bench::Ratios ratios;
    CTNewWaxSphere sphere;
    CTNewWaxCube cube;
    for (int n : {24, 48, 96}) {
        const Result s = RunOurs(&sphere, n);
        const Result c = RunOurs(&cube, n);
        std::printf("wax sphere %2d^3 ours: %9.2f ms  %8zu tri\n", n, s.ms, s.triangles);
        std::printf("wax cube   %2d^3 ours: %9.2f ms  %8zu tri\n", n, c.ms, c.triangles);
#ifdef QV_HAVE_OPENVDB
        // The sphere's surface lies at 0.613037 of the ellipsoid's radius of (n - 1) / 2 grid
        // steps; the cube spans 0.6 of the n - 2 interior steps each side of the centre.
        const float radius = 0.613037f * float(n - 1) * 0.5f;
        const float edge = 0.6f * float(n - 2);
        const openvdb::Vec3f centre(float(n - 1) * 0.5f);
        const Result ps = RunPeer([&] {
            return openvdb::tools::createLevelSetSphere<openvdb::FloatGrid>(radius, centre, 1.0f);
        });
        const Result pc = RunPeer([&] {
            return openvdb::tools::createLevelSetCube<openvdb::FloatGrid>(edge, centre, 1.0f);
        });
        std::printf("wax sphere %2d^3 peer: %9.2f ms  %8zu tri  (createLevelSetSphere)\n", n, ps.ms,
                    ps.triangles);
        std::printf("wax cube   %2d^3 peer: %9.2f ms  %8zu tri  (createLevelSetCube)\n", n, pc.ms,
                    pc.triangles);
        ratios.AddTimes("wax sphere " + std::to_string(n) + "^3",
                        "OpenVDB level set + volumeToMesh", s.ms, ps.ms);
        ratios.AddTimes("wax cube " + std::to_string(n) + "^3", "OpenVDB level set + volumeToMesh",
                        c.ms, pc.ms);
#endif
    }
#ifdef QV_HAVE_OPENVDB
    ratios.Print();
#else
    std::printf("OpenVDB: not built in\n");
#endif
    return 0;
}
