// Polygoniser benchmark: extraction of the zero surface of 64^3, 128^3 and 256^3 fields (a set
// of blobs and a gyroid cut by a ball) into caller-owned vertex and index arrays, next to
// OpenVDB's tools::volumeToMesh on the same values (sign flipped: OpenVDB's inside is
// negative), both on every core. Prints time, triangles per second, the extra peak memory of each,
// and the area and volume of both surfaces (times: the median of three runs). Then one application
// of the wax add brush on a ball of wax being edited at 32^3, 64^3 and 128^3 (the cursor ray cast
// against the surface, the kernel, the touched box polygonised again) next to OpenVDB meshing the
// whole grid after the same sphere edit, with both triangle counts. Last, the ours / peer speed
// ratios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/volume/EditCells.h"
#include "geometry/volume/FieldGrid.h"
#include "geometry/volume/Polygonizer.h"
#include "geometry/volume/PolygonizerSlabs.h"
#include "geometry/volume/Wax.h"
#include "tools/wax/WaxBrushes.h"

#ifdef QV_HAVE_OPENVDB
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Peak resident memory since the last reset, in MiB (Linux: clear_refs 5 resets the peak).
void ResetPeak() {
    // The temporary stream is flushed and closed at the end of this statement, so the peak is
    // already reset when the caller starts its clock.
    std::ofstream("/proc/self/clear_refs") << "5";
}
// Reads the kernel's high-water mark of resident memory. The number after the six characters
// "VmHWM:" is in kB, so "VmHWM: 2048 kB" gives 2.0; std::stod skips the blanks before it and stops
// at the unit. Without such a line the result is 0.
double PeakMiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}
// Same parsing as PeakMiB, but for the resident size at this moment. The callers subtract it from
// the later peak, so that the field and everything else already loaded does not count.
double CurrentMiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

float Clamp1(float v) {
    return std::fmax(-1.0f, std::fmin(1.0f, v));
}

// The field in grid units; outer faces -1 as every field of the program keeps them.
void FillBlobs(FieldGrid* g) {
    // Dividing by the last index maps samples to 0 .. 1. The one divisor serves all three axes,
    // which fits the cubic grids made in main.
    const float n = float(g->nx - 1);
    struct Blob {
        float x, y, z, r;
    };
    const Blob blobs[] = {{0.30f, 0.35f, 0.40f, 0.16f}, {0.62f, 0.40f, 0.45f, 0.14f},
                          {0.50f, 0.65f, 0.50f, 0.15f}, {0.45f, 0.45f, 0.70f, 0.12f},
                          {0.70f, 0.70f, 0.30f, 0.10f}, {0.30f, 0.70f, 0.65f, 0.11f},
                          {0.55f, 0.25f, 0.60f, 0.09f}, {0.40f, 0.50f, 0.25f, 0.10f}};
    for (int y = 0; y < g->ny; ++y)
        for (int z = 0; z < g->nz; ++z)
            for (int x = 0; x < g->nx; ++x) {
                float sum = 0.0f;
                for (const Blob& b : blobs) {
                    const float dx = x / n - b.x, dy = y / n - b.y, dz = z / n - b.z;
                    // One blob alone adds exactly 1 at distance r from its centre (apart from the
                    // tiny constant), which becomes the zero level once 1 is subtracted below. For
                    // r = 0.16, a sample 0.32 away gets 0.25. Neighbouring blobs add up and so
                    // merge smoothly. The 1e-6 keeps the division finite at a centre.
                    sum += b.r * b.r / (dx * dx + dy * dy + dz * dz + 1e-6f);
                }
                const bool outer = x == 0 || y == 0 || z == 0 || x == g->nx - 1 || y == g->ny - 1 ||
                                   z == g->nz - 1;
                // With the outer samples negative the surface closes inside the grid, which the
                // volume sum in AreaVolume depends on.
                g->Values()[g->Index(x, y, z)] = outer ? -1.0f : Clamp1(sum - 1.0f);
            }
}

void FillGyroid(FieldGrid* g) {
    const float n = float(g->nx - 1);
    const float k = 4.0f * 3.14159265f; // two periods across the grid
    for (int y = 0; y < g->ny; ++y)
        for (int z = 0; z < g->nz; ++z)
            for (int x = 0; x < g->nx; ++x) {
                const float px = x / n, py = y / n, pz = z / n;
                const float gy = std::sin(k * px) * std::cos(k * py) +
                                 std::sin(k * py) * std::cos(k * pz) +
                                 std::sin(k * pz) * std::cos(k * px);
                // Distance to the surface of a ball of radius 0.42 about the middle of the grid,
                // positive inside.
                const float ball =
                    0.42f - std::sqrt((px - 0.5f) * (px - 0.5f) + (py - 0.5f) * (py - 0.5f) +
                                      (pz - 0.5f) * (pz - 0.5f));
                const bool outer = x == 0 || y == 0 || z == 0 || x == g->nx - 1 || y == g->ny - 1 ||
                                   z == g->nz - 1;
                // The minimum is positive only where both terms are, so the ball cuts the gyroid.
                // The gyroid's own surface lies where gy = -0.6. The factor 8 makes the ball's
                // side steep: it reaches 1 at 0.125 inside the ball.
                g->Values()[g->Index(x, y, z)] =
                    outer ? -1.0f : Clamp1(std::fmin(0.5f * gy + 0.3f, 8.0f * ball));
            }
}

// The whole field's surface in slabs on the parallel loop, into flat arrays.
FieldSurface Polygonise(const FieldGrid& g) {
    FieldSurface s;
    const int32_t counts[3] = {g.nx, g.ny, g.nz};
    // The box is given in sample steps, so lengths match the peer's grid, whose default transform
    // has a voxel size of 1. Only then can areas and volumes be compared directly.
    const float extent[6] = {0, 0, 0, float(g.nx - 1), float(g.ny - 1), float(g.nz - 1)};
    if (PolygonizeFieldSlabs(g.Values(), counts, extent, &s)) std::printf("out of memory\n");
    return s;
}

// Sums triangle areas and the signed volumes of the tetrahedra between each triangle and the
// origin. The parts outside the body cancel only if the surface is closed and wound the same way
// throughout. Which way does not matter, as the sign is dropped at the end.
void AreaVolume(const std::vector<float>& pts, const std::vector<uint32_t>& tris, double* area,
                double* volume) {
    *area = 0.0;
    *volume = 0.0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const float* a = &pts[3 * size_t(tris[i])];
        const float* b = &pts[3 * size_t(tris[i + 1])];
        const float* c = &pts[3 * size_t(tris[i + 2])];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product is twice as long as the triangle's area. For a = (0,0,1), b = (1,0,1),
        // c = (0,1,1) it is (0,0,1): area 0.5, volume 1/6.
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
        *area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        *volume += (a[0] * n[0] + a[1] * n[1] + a[2] * n[2]) / 6.0;
    }
    *volume = std::fabs(*volume);
}

double Median(const double (&ms)[3]) {
    // Sorts a copy, so the caller's times keep their order.
    double v[3] = {ms[0], ms[1], ms[2]};
    std::sort(v, v + 3);
    return v[1];
}

// Figures of one mesher on one field: the time is the median of three runs, the extra memory the
// largest of them, and the rest comes from the last run.
struct Result {
    double ms = 0.0;
    size_t triangles = 0;
    double extraMiB = 0.0;
    double area = 0.0, volume = 0.0;
};

Result RunOurs(const FieldGrid& g) {
    Result r;
    double ms[3];
    for (int run = 0; run < 3; ++run) {
        // The base is read before each run because memory kept by the allocator from an earlier
        // run may still be resident. Later runs can then show less growth, which is why the
        // largest is kept.
        const double base = CurrentMiB();
        ResetPeak();
        const auto t0 = Clock::now();
        FieldSurface s = Polygonise(g);
        ms[run] = Seconds(t0, Clock::now()) * 1e3;
        // Read while the surface is still alive, so the output arrays count, and before
        // AreaVolume, whose work belongs to neither figure.
        r.extraMiB = std::max(r.extraMiB, PeakMiB() - base);
        r.triangles = s.triangles.size() / 3;
        AreaVolume(s.points, s.triangles, &r.area, &r.volume);
    }
    r.ms = Median(ms);
    return r;
}

#ifdef QV_HAVE_OPENVDB
openvdb::FloatGrid::Ptr PeerGrid(const FieldGrid& g) {
    // The background of 1 is the negated -1 of the outer faces, so everything not stored counts as
    // outside.
    openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(1.0f);
    auto access = grid->getAccessor();
    for (int y = 0; y < g.ny; ++y)
        for (int z = 0; z < g.nz; ++z)
            for (int x = 0; x < g.nx; ++x) {
                const float v = -g.Values()[g.Index(x, y, z)];
                // Samples equal to the background stay unset, which keeps the grid sparse.
                if (v != 1.0f) access.setValue(openvdb::Coord(x, y, z), v);
            }
    return grid;
}

Result RunPeer(const FieldGrid& g) {
    Result r;
    double ms[3];
    // Converted once, before the loop, so neither the time nor the extra memory of a run includes
    // it.
    openvdb::FloatGrid::Ptr grid = PeerGrid(g);
    for (int run = 0; run < 3; ++run) {
        std::vector<openvdb::Vec3s> points;
        std::vector<openvdb::Vec3I> triangles;
        std::vector<openvdb::Vec4I> quads;
        const double base = CurrentMiB();
        ResetPeak();
        const auto t0 = Clock::now();
        openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0);
        ms[run] = Seconds(t0, Clock::now()) * 1e3;
        r.extraMiB = std::max(r.extraMiB, PeakMiB() - base);
        // From here on the peer's output is brought into the flat layout of AreaVolume, after both
        // measurements are taken.
        std::vector<float> pts;
        pts.reserve(points.size() * 3);
        for (const auto& p : points) {
            pts.push_back(p.x());
            pts.push_back(p.y());
            pts.push_back(p.z());
        }
        std::vector<uint32_t> tris;
        for (const auto& t : triangles)
            tris.insert(tris.end(), {t[0], t[1], t[2]});
        // Each quad is split along its 0-2 diagonal into two triangles with the quad's winding, so
        // the counts compare with ours.
        for (const auto& q : quads)
            tris.insert(tris.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        r.triangles = tris.size() / 3;
        AreaVolume(pts, tris, &r.area, &r.volume);
    }
    r.ms = Median(ms);
    return r;
}
#endif

// A ball of wax of n samples a side (radius 0.3 of the grid) being edited, seen through the
// identity view: its grid spans -150 .. 150.
Wax* WaxBall(int n) {
    Wax* w = Wax::Create(n, n, n);
    if (!w) return nullptr;
    w->size = {300, 300, 300};
    // For n = 32 the centre is at 15.5 and the radius is 9.3 samples.
    const float c = 0.5f * float(n - 1), r = 0.3f * float(n - 1);
    for (int y = 0; y < n; ++y)
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const bool outer =
                    x == 0 || y == 0 || z == 0 || x == n - 1 || y == n - 1 || z == n - 1;
                const float d =
                    std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
                // The distance in samples is clamped, so values change only within one sample of
                // the surface on either side: 9.3 from the centre gives 0, 8.3 or less gives 1.
                w->grid->Values()[w->grid->Index(x, y, z)] = outer ? -1.0f : Clamp1(r - d);
            }
    // The ball is keyed before editing begins. A ball without a polygonizer is refused because the
    // callers dereference it. On success the caller owns the object.
    if (w->SetKeyFrameAt(0.0f, kKeyPartsAll) || w->BeginEditing() || !w->polygonizer) {
        delete w;
        return nullptr;
    }
    return w;
}

size_t EditTriangles(Polygonizer& p) {
    size_t n = 0;
    ForEachEditTriangle(p, [&](auto&, auto&, auto&) { ++n; });
    return n;
}

// One add-brush application at the start settings (radius 2.25 samples, strength 0.14) under
// the view point (20, 30): the ray cast, the kernel and the touched box polygonised again.
double ApplyAddBrush(Wax& w) {
    ToolContext c;
    c.object = &w;
    c.viewMatrix.SetIdentity();
    c.currentPlanePoint = {20.0f, 30.0f, 0.0f};
    const auto t0 = Clock::now();
    OSIVector3 g;
    float depth = 0.0f;
    // A ray that misses returns 0 before the grid is touched.
    if (!BasicWaxBrushTool::FindSurfacePoint(&c, g, depth)) return 0.0;
    int32_t lo[3], hi[3];
    // AddSphere fills lo and hi with the box it changed, which Repolygonize then needs, so the
    // order is fixed. The products are the radius 2.25 and the strength 0.14.
    w.grid->AddSphere(g, 0.25f * 9.0f, 0.7f * 0.2f, lo, hi);
    BasicWaxBrushTool::Repolygonize(w, lo, hi);
    return Seconds(t0, Clock::now()) * 1e3;
}

void BenchWaxBrush(bench::Ratios& ratios) {
    for (int n : {32, 64, 128}) {
        double ms[3];
        size_t ours = 0;
        FieldGrid* edited = nullptr;
        for (int run = 0; run < 3; ++run) {
            // A new ball for each run, so every application starts from the same unedited wax.
            Wax* w = WaxBall(n);
            if (!w) return;
            ms[run] = ApplyAddBrush(*w);
            ours = EditTriangles(*w->polygonizer);
            // The first run's edited field is copied before its wax is deleted, so the peer meshes
            // the same values. If the copy cannot be made, the peer is skipped for this size.
            if (!edited) {
                edited = FieldGrid::Create(n, n, n);
                if (edited)
                    std::copy(w->grid->Values(), w->grid->Values() + w->grid->ValueCount(),
                              edited->Values());
            }
            delete w;
        }
        const double oursMs = Median(ms);
        std::printf("wax add brush %3d^3 ours: %8.3f ms  %9zu tri  (ray cast, kernel, touched "
                    "box)\n",
                    n, oursMs, ours);
#ifdef QV_HAVE_OPENVDB
        if (edited) {
            openvdb::FloatGrid::Ptr grid = PeerGrid(*edited);
            double peer[3];
            size_t tris = 0;
            // By reference, so each pass writes its time into the array.
            for (double& t : peer) {
                std::vector<openvdb::Vec3s> points;
                std::vector<openvdb::Vec3I> triangles;
                std::vector<openvdb::Vec4I> quads;
                const auto t0 = Clock::now();
                openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0);
                t = Seconds(t0, Clock::now()) * 1e3;
                tris = triangles.size() + 2 * quads.size();
            }
            const double peerMs = Median(peer);
            std::printf("wax add brush %3d^3 peer: %8.3f ms  %9zu tri  (volumeToMesh, whole "
                        "grid)\n",
                        n, peerMs, tris);
            ratios.AddTimes("wax add brush " + std::to_string(n) + "^3",
                            "OpenVDB volumeToMesh (whole grid)", oursMs, peerMs);
        }
#endif
        delete edited;
    }
}
} // namespace

int main() {
#ifdef QV_HAVE_OPENVDB
    // OpenVDB must be initialised before its grids are used.
    openvdb::initialize();
#endif
    bench::Ratios ratios;
    for (const char* field : {"blobs", "gyroid"}) {
        for (int n : {64, 128, 256}) {
            FieldGrid* g = FieldGrid::Create(n, n, n);
            if (!g) return 1;
            // Compared as a std::string, since == on two char pointers would compare addresses.
            if (std::string(field) == "blobs")
                FillBlobs(g);
            else
                FillGyroid(g);
            const Result ours = RunOurs(*g);
            std::printf("%-6s %3d^3 ours: %8.1f ms  %12.0f tri/s  %9zu tri  peak +%7.1f MiB  "
                        "area %12.1f  volume %14.1f\n",
                        field, n, ours.ms, ours.triangles / (ours.ms * 1e-3), ours.triangles,
                        ours.extraMiB, ours.area, ours.volume);
#ifdef QV_HAVE_OPENVDB
            const Result peer = RunPeer(*g);
            std::printf("%-6s %3d^3 peer: %8.1f ms  %12.0f tri/s  %9zu tri  peak +%7.1f MiB  "
                        "area %12.1f  volume %14.1f  (area %+.2f%%, volume %+.2f%%)\n",
                        field, n, peer.ms, peer.triangles / (peer.ms * 1e-3), peer.triangles,
                        peer.extraMiB, peer.area, peer.volume,
                        100.0 * (ours.area - peer.area) / peer.area,
                        100.0 * (ours.volume - peer.volume) / peer.volume);
            ratios.AddTimes(std::string(field) + " " + std::to_string(n) + "^3",
                            "OpenVDB volumeToMesh", ours.ms, peer.ms);
#endif
            // Freed before the next size is made, so only one field is held at a time; the values
            // of 256^3 floats alone take 64 MiB.
            delete g;
        }
    }
    BenchWaxBrush(ratios);
#ifdef QV_HAVE_OPENVDB
    // Ratios are added only where the peer is built in, so without it there is nothing to print.
    ratios.Print();
#else
    std::printf("OpenVDB: not built in\n");
#endif
    return 0;
}
