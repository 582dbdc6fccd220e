// The per-dab face pick next to Embree 3 (see BenchFacePick.h).
#include "bench/sculpt/BenchFacePick.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "bench/BenchSupport.h"
#include "tools/sculpt/BasicMeshBrushTool.h"
#include "tools/sculpt/MeshDabIndex.h"
#ifdef QV_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {

// Measures how many brush dabs per second can be resolved to a mesh face, through a dab grid, by
// walking every face, and with Embree where it is available. RunSize repeats the same fixed dabs
// for each method on one sphere and takes medians of three runs. All methods read the view
// positions that ProjectVertices leaves in the vertices, so projection has to come before any pick
// or Embree build. Faces are recorded as positions in the mesh's face list, which lets the results
// be compared entry by entry.
constexpr int kDabsPerEvent = 40;
constexpr int kEvents = 5;
constexpr float kBrushSize = 30.0f;

// The dabs of the runs: strokes across the sphere's front, within its silhouette.
std::vector<OSIVector3> Dabs() {
    // Each event is one stroke of 40 dabs from x = -130 in steps of 6.5, and the five strokes lie
    // 45 apart in y from -90 to 90. The small extra terms shift each stroke in x and tilt it
    // slightly. Dab k of event e ends up at index e * kDabsPerEvent + k, which the runs rely on.
    std::vector<OSIVector3> out;
    for (int e = 0; e < kEvents; ++e)
        for (int k = 0; k < kDabsPerEvent; ++k)
            out.push_back({-130.0f + 6.5f * float(k) + 0.37f * float(e),
                           -90.0f + 45.0f * float(e) + 0.11f * float(k), 0.0f});
    return out;
}

// One entry per dab in both lists, in the order of Dabs().
struct Picks {
    std::vector<int32_t> face; // list position, -1 for none
    std::vector<float> depth;
};

#ifdef QV_HAVE_EMBREE
// The mesh as one Embree triangle geometry, refilled and committed per event.
class EmbreePick {
public:
    // Topology is read once here, since only the view positions are read again by later builds.
    // Triangles are stored in face list order, so Embree's primID is directly the list position
    // used in Picks.
    explicit EmbreePick(Object* mesh) : device_(rtcNewDevice("threads=1")), mesh_(mesh) {
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            vertices_.push_back(v);
        std::unordered_map<MeshVertex*, uint32_t> index;
        for (uint32_t i = 0; i < vertices_.size(); ++i)
            index[vertices_[i]] = i;
        for (MeshFace* f = mesh->faces; f; f = f->next)
            for (const MeshCorner& c : f->corner)
                indices_.push_back(index[c.vertex]);
    }
    ~EmbreePick() {
        // The scene is null until the first Build, while the device exists from construction.
        if (scene_) rtcReleaseScene(scene_);
        rtcReleaseDevice(device_);
    }
    // The object owns a device and a scene handle; a copy would release both twice.
    EmbreePick(const EmbreePick&) = delete;
    EmbreePick& operator=(const EmbreePick&) = delete;

    // A scene of the view positions as they stand.
    void Build() {
        if (scene_) rtcReleaseScene(scene_);
        scene_ = rtcNewScene(device_);
        RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertices_.size()));
        for (size_t i = 0; i < vertices_.size(); ++i) {
            // Embree gets its own copy of the coordinates, so a later projection does not reach
            // the scene until Build runs again.
            vb[3 * i] = vertices_[i]->viewPosition.x;
            vb[3 * i + 1] = vertices_[i]->viewPosition.y;
            vb[3 * i + 2] = vertices_[i]->viewPosition.z;
        }
        auto* ib = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(uint32_t), indices_.size() / 3));
        std::copy(indices_.begin(), indices_.end(), ib);
        // Embree needs the filled geometry committed before the scene, and the scene committed
        // before any ray is traced. Attaching gives the scene its own reference, so the local one
        // can be released straight away.
        rtcCommitGeometry(g);
        rtcAttachGeometry(scene_, g);
        rtcReleaseGeometry(g);
        rtcCommitScene(scene_);
    }
    // The front-most face under the view point: an orthographic ray down the view's z axis.
    void Pick(const OSIVector3& p, int32_t* face, float* depth) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray.org_x = p.x;
        rh.ray.org_y = p.y;
        // The ray starts at z = 10000 and runs towards -z, so the face with the largest view z is
        // hit first. The mesh has to lie below that height.
        rh.ray.org_z = 1.0e4f;
        rh.ray.dir_z = -1.0f;
        rh.ray.tnear = 0.0f;
        rh.ray.tfar = HUGE_VALF;
        rh.ray.mask = 0xFFFFFFFF;
        // Embree leaves this field alone on a miss, so it must hold the invalid id before the call
        // to tell a miss from a hit.
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene_, &context, &rh);
        // On a hit tfar holds the distance travelled. The direction has length 1, so a tfar of
        // 9900 means a view z of 100.
        const bool hit = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        *face = hit ? int32_t(rh.hit.primID) : -1;
        *depth = hit ? 1.0e4f - rh.ray.tfar : 0.0f;
    }

private:
    RTCDevice device_;
    Object* mesh_;
    RTCScene scene_ = nullptr;
    std::vector<MeshVertex*> vertices_;
    std::vector<uint32_t> indices_;
};
#endif

// Two faces that share two corners.
bool ShareAnEdge(const MeshFace* a, const MeshFace* b) {
    // Corners are compared by vertex pointer over all nine pairs. Faces that meet in a single
    // vertex count 1 and do not qualify; a face compared with itself counts 3.
    int shared = 0;
    for (const MeshCorner& x : a->corner)
        for (const MeshCorner& y : b->corner)
            shared += x.vertex == y.vertex;
    return shared >= 2;
}

void RunSize(int rows, bench::Ratios& ratios) {
    Mesh* mesh = BenchSphere(rows, 2 * rows);
    if (!mesh) std::exit(1);
    std::vector<MeshFace*> faces;
    // Picks return face pointers; this map turns them into list positions that can be compared
    // with primID.
    std::unordered_map<const MeshFace*, int32_t> position;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        position[f] = int32_t(faces.size());
        faces.push_back(f);
    }
    OSIMatrix identity;
    identity.SetIdentity();
    const std::vector<OSIVector3> dabs = Dabs();
    const std::string label = "face pick, " + std::to_string(faces.size()) + " faces";
    std::printf("\nface pick: %zu faces, %d events of %d dabs\n", faces.size(), kEvents,
                kDabsPerEvent);

    // Ours: the vertices projected once per event, every dab picked over every face or, from
    // the second dab of an event on, through the dab grid built for it.
    MeshDabIndex grid;
    Picks walked, gridded;
    auto ours = [&](bool withGrid, Picks& out) {
        // The median needs several runs, so each starts with empty lists and the last run's picks
        // remain for the comparison below.
        out = {};
        const auto t0 = bench::Clock::now();
        for (int e = 0; e < kEvents; ++e) {
            BasicMeshBrushTool::ProjectVertices(mesh, identity);
            // The grid describes one projection, so it is dropped whenever the vertices have been
            // projected anew.
            grid.Clear();
            for (int k = 0; k < kDabsPerEvent; ++k) {
                // The first dab of an event still walks every face, because the grid is not built
                // yet and a null pointer is passed. Its build time falls inside the clock, as does
                // the projection above.
                if (withGrid && k == 1) (void)grid.Build(mesh, kBrushSize);
                float w[2];
                OSIVector3 hit{};
                const MeshFace* f = BasicMeshBrushTool::PickFaceProjected(
                    mesh, dabs[size_t(e * kDabsPerEvent + k)], true, w, hit,
                    grid.Built() ? &grid : nullptr);
                out.face.push_back(f ? position[f] : -1);
                out.depth.push_back(hit.z);
            }
        }
        return double(dabs.size()) / bench::Seconds(t0);
    };
    // The order here fixes the meaning of m below: 0 is the grid, 1 the full walk, 2 Embree with
    // its builds, 3 Embree's queries alone.
    std::vector<std::function<double()>> runs = {[&] { return ours(true, gridded); },
                                                 [&] { return ours(false, walked); }};
#ifdef QV_HAVE_EMBREE
    EmbreePick embree(mesh);
    Picks embreed;
    auto peer = [&](bool countBuild) {
        embreed = {};
        BasicMeshBrushTool::ProjectVertices(mesh, identity);
        // With builds counted, the scene is made anew for each of the five events inside the
        // clock; otherwise it is made once before the clock starts. The projection stays outside
        // the timing in both cases.
        if (!countBuild) embree.Build();
        const auto t0 = bench::Clock::now();
        for (int e = 0; e < kEvents; ++e) {
            if (countBuild) embree.Build();
            for (int k = 0; k < kDabsPerEvent; ++k) {
                int32_t f = -1;
                float z = 0.0f;
                embree.Pick(dabs[size_t(e * kDabsPerEvent + k)], &f, &z);
                embreed.face.push_back(f);
                embreed.depth.push_back(z);
            }
        }
        return double(dabs.size()) / bench::Seconds(t0);
    };
    runs.push_back([&] { return peer(true); });
    runs.push_back([&] { return peer(false); });
#endif
    const std::vector<double> m = bench::Medians3(runs);
    std::printf("ours, dab grid     %12.1f dabs/s\n", m[0]);
    std::printf("ours, every face   %12.1f dabs/s\n", m[1]);
    // Only the faces are compared here, not the depths.
    std::printf("grid and walk pick the same faces: %s\n",
                gridded.face == walked.face ? "yes" : "NO");
#ifdef QV_HAVE_EMBREE
    std::printf("Embree, with build %12.1f dabs/s\n", m[2]);
    std::printf("Embree, queries    %12.1f dabs/s\n", m[3]);
    int same = 0, onEdge = 0, offMesh = 0, other = 0;
    for (size_t i = 0; i < dabs.size(); ++i) {
        const int32_t a = walked.face[i], b = embreed.face[i];
        // The cases are tested in order, so each dab is counted once. Two misses count as the
        // same, and b < 0 further down means that only Embree missed.
        if (a == b) {
            ++same;
        } else if (b < 0) {
            ++offMesh; // no ray hit: ours takes the face of the nearest vertex
        } else if (a >= 0 && b >= 0 && ShareAnEdge(faces[size_t(a)], faces[size_t(b)]) &&
                   std::fabs(walked.depth[i] - embreed.depth[i]) < 1e-2f) {
            // A dab on a shared edge may go to either neighbour, so a different face is accepted
            // if both depths agree within 0.01. That is about ten times the spacing of floats near
            // 10000, where the ray starts.
            ++onEdge;
        } else {
            ++other;
        }
    }
    std::printf("picked faces: %d the same, %d on an edge the two share, %d off the mesh (ours: "
                "the nearest vertex's face), %d otherwise\n",
                same, onEdge, offMesh, other);
    ratios.AddSpeeds(label + ", dab grid", "Embree rtcIntersect1, build counted", m[0], m[2]);
    ratios.AddSpeeds(label + ", dab grid", "Embree rtcIntersect1, queries only", m[0], m[3]);
    ratios.AddSpeeds(label + ", every face", "Embree rtcIntersect1, build counted", m[1], m[2]);
#else
    (void)ratios;
    std::printf("Embree not found: no peer figures\n");
#endif
}

} // namespace

void BenchFacePick(bench::Ratios& ratios) {
    // The sphere has rows by 2 * rows cells, so 50, 158 and 500 raise the mesh size about tenfold
    // at each step.
    for (int rows : {50, 158, 500})
        RunSize(rows, ratios);
}
