// The spheric brush on a sphere of about 1M faces: dabs per second and vertices touched per
// second of the brush's kernel as a stroke runs it (the first dab of an event over the whole
// mesh, then the dab grid built and each further dab limited to the faces under it and the
// vertices within its reach), next to the same dabs applied by a brute-force loop that scans
// every face and weighs every vertex in full (distance, profile, depth falloff), and to the
// kernel walking the whole mesh for every dab. The grid's result is checked to be the walk's,
// bit for bit. Then the per-dab face pick on 10k, 100k and 1M faces (BenchFacePick.h). Three
// runs; the last lines are ours/peer ratios.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/sculpt/BenchFacePick.h"
#include "geometry/mesh/Mesh.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushStroke.h"
#include "platform/draw/OSINoise.h"
#include "scene/object/MeshRecords.h"
#include "tools/sculpt/MeshDabIndex.h"
#include "tools/sculpt/SculptBrushes.h"

namespace {

constexpr int kRows = 500, kColumns = 1000; // 2 x 499 x 1000 faces, about 1M
constexpr int kDabs = 40;

OSIVector3 DabAt(int k) {
    return {float(-60 + 3 * k), float(20 - k), 0.0f};
}

} // namespace

int main() {
    if (OSIInitNoise() != kOSINoErr) return 1;
    Mesh::RegisterType();
    Mesh* mesh = BenchSphere(kRows, kColumns);
    Brush* tip = Brush::Create();
    if (!mesh || !tip) return 1;
    BrushStroke engine;
    engine.brush = tip;
    engine.size = 30.0f;
    engine.effectiveStrength = 0.2f;
    SetBrushStroke(&engine);
    OSIMatrix identity;
    identity.SetIdentity();
    std::printf("spheric brush of radius 30 on %d vertices, %d faces, %d dabs a run\n",
                kRows * kColumns, 2 * (kRows - 1) * kColumns, kDabs);

    // Vertices touched: counted in a run of its own, outside the timing.
    long touched = 0;
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->viewPosition = v->position;
    for (int k = 0; k < kDabs; ++k) {
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            v->scratch = 0;
        SculptRadialDab(mesh, identity, DabAt(k), true, false, SculptBoundsCentre(mesh, identity));
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            touched += v->scratch != 0;
    }
    // One event's dabs: the box centre taken once, as the brush takes it; with the grid, built
    // after the first dab as the stroke builds it (its building is inside the timing).
    MeshDabIndex grid;
    auto run = [&](bool withGrid) {
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            v->viewPosition = v->position;
        OSINoiseResetRandom();
        const auto t0 = bench::Clock::now();
        const OSIVector3 centre = SculptBoundsCentre(mesh, identity);
        grid.Clear();
        for (int k = 0; k < kDabs; ++k) {
            if (withGrid && k == 1) (void)grid.Build(mesh, engine.size);
            SculptRadialDab(mesh, identity, DabAt(k), true, false, centre,
                            grid.Built() ? &grid : nullptr);
        }
        return double(kDabs) / bench::Seconds(t0);
    };
    auto ours = [&] { return run(true); };
    auto walk = [&] { return run(false); };
    // The grid's positions against the walk's.
    auto positions = [&] {
        std::vector<OSIVector3> p;
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            p.push_back(v->viewPosition);
        return p;
    };
    (void)run(true);
    const std::vector<OSIVector3> byGrid = positions();
    (void)run(false);
    const std::vector<OSIVector3> byWalk = positions();
    const bool same =
        std::memcmp(byGrid.data(), byWalk.data(), byGrid.size() * sizeof(OSIVector3)) == 0;
    std::printf("grid and walk give the same positions bit for bit: %s\n", same ? "yes" : "NO");
    // The peer: the same frame from the same pick, every vertex weighed in full.
    long peerTouched = 0;
    auto brute = [&] {
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            v->viewPosition = v->position;
        peerTouched = 0;
        const auto t0 = bench::Clock::now();
        for (int k = 0; k < kDabs; ++k) {
            float w[2];
            OSIVector3 hit{};
            MeshFace* face = BasicMeshBrushTool::PickFaceProjected(mesh, DabAt(k), true, w, hit);
            if (!face) continue;
            const OSIVector3 p = BasicMeshBrushTool::TrianglePoint(face, w[0], w[1]);
            OSIVector3 d = p;
            Vector3Normalize(d);
            for (MeshVertex* v = mesh->vertices; v; v = v->next) {
                const OSIVector3 q{v->viewPosition.x - p.x, v->viewPosition.y - p.y,
                                   v->viewPosition.z - p.z};
                const float z = q.x * d.x + q.y * d.y + q.z * d.z;
                const float across =
                    std::sqrt(std::max(0.0f, q.x * q.x + q.y * q.y + q.z * q.z - z * z));
                const float r = across / engine.size;
                float s = tip->ProfileValue(r) * (1.0f - OSINoiseNextRandom() * tip->noise);
                const float f =
                    z < -engine.size || z > engine.size ? 0.0f : 1.0f - std::fabs(z) / engine.size;
                s *= f * engine.effectiveStrength * MaskWeightOf(v->colour);
                if (r > 1.0f || s == 0.0f) continue;
                ++peerTouched;
                v->viewPosition.x -= 10.0f * s * d.x;
                v->viewPosition.y -= 10.0f * s * d.y;
                v->viewPosition.z -= 10.0f * s * d.z;
            }
        }
        return double(kDabs) / bench::Seconds(t0);
    };
    const std::vector<double> medians = bench::Medians3({ours, brute, walk});
    const double oursTouchedPerDab = double(touched) / kDabs;
    const double peerTouchedPerDab = double(peerTouched) / kDabs;
    std::printf("ours         %8.1f dabs/s  %10.0f vertices touched/s  (%.0f a dab)\n", medians[0],
                medians[0] * oursTouchedPerDab, oursTouchedPerDab);
    std::printf("brute force  %8.1f dabs/s  %10.0f vertices touched/s  (%.0f a dab)\n", medians[1],
                medians[1] * peerTouchedPerDab, peerTouchedPerDab);
    const double buildMs = 1e3 * bench::Median3([&] {
                               for (MeshVertex* v = mesh->vertices; v; v = v->next)
                                   v->viewPosition = v->position;
                               const auto t0 = bench::Clock::now();
                               (void)grid.Build(mesh, engine.size);
                               return bench::Seconds(t0);
                           });
    std::printf("grid build   %8.1f ms (inside the figure above, once per event)\n", buildMs);
    std::printf("whole walk   %8.1f dabs/s  %10.0f vertices touched/s\n", medians[2],
                medians[2] * oursTouchedPerDab);
    bench::Ratios ratios;
    ratios.AddSpeeds("spheric dab, 1M faces, 40 a stroke event", "every dab over the whole mesh",
                     medians[0], medians[2]);
    ratios.AddSpeeds("spheric dab, 1M faces, 40 a stroke event", "brute-force weighing", medians[0],
                     medians[1]);
    BenchFacePick(ratios);
    ratios.Print();
    SetBrushStroke(nullptr);
    Brush::DeleteAll();
    Object::DeleteScene();
    return 0;
}
