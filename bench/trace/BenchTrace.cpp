// The vector tracer: seconds per frame of each stage (rasterise, edges, chains, regions,
// simplify) on the thousand-sphere scene of the render bench at 640 x 480, grid detail 0 and 1
// (1 and 2 cells a pixel), outline mode 1 and gradient fills; then the chain building and
// simplification of one binary region map (the spheres' coverage) next to potrace 1.16 on the
// same bitmap, polygons only (`potrace -a 0 -t 0`, the whole run timed, GeoJSON output):
// seconds and output point counts side by side. Medians of three runs. potrace is Debian's,
// installed by `make bench`.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/render/RenderScenes.h"
#include "geometry/mesh/Mesh.h"
#include "materials/shader/Shader.h"
#include "render/core/RenderContext.h"
#include "render/vector/VectorPasses.h"
#include "render/vector/VectorTracer.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/world/World.h"

namespace {

// Times the vector tracer on a rendered scene, then sets its chain building and simplification
// against potrace on one shared bitmap. The first part prepares and traces the frame three times
// at each of two grid details and prints a median per stage. The second rasterises once, reduces
// the cells to covered or not, and keeps that bitmap as the common input: written to disk for
// potrace, and copied back into the region map before each run of our own stages. Every prepared
// frame is closed with EndRenderAll before the next is prepared. Setup failures end the program
// with exit code 1.
bool Run(const std::string& command, std::string* out = nullptr) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return false;
    std::string text;
    char buffer[4096];
    // Reading to end of file before pclose keeps the child from blocking on a full pipe.
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        text.append(buffer, n);
    const int status = pclose(p);
    // The text is handed over even when the command fails, so the caller can print the error
    // message.
    if (out) *out = text;
    return status == 0;
}

// Coordinate pairs in potrace's GeoJSON output: every "[x, y]" innermost pair.
long CountPairs(const std::string& json) {
    long n = 0;
    // A bracket counts only if another does not follow it: "[[1,2],[3,4]]" has three opening
    // brackets and gives 2. Writing the bound as i + 1 keeps an empty string from wrapping round.
    for (size_t i = 0; i + 1 < json.size(); ++i)
        if (json[i] == '[' && json[i + 1] != '[') ++n;
    return n;
}

// The bitmap as a binary PBM, covered cells black.
void WritePbm(const std::string& path, const std::vector<char>& bits, int w, int h) {
    std::ofstream f(path, std::ios::binary);
    f << "P4\n" << w << " " << h << "\n";
    for (int y = 0; y < h; ++y) {
        // PBM rows are padded to whole bytes, so the width is rounded up: 640 cells take 80 bytes,
        // 641 would take 81.
        std::string row(size_t((w + 7) / 8), '\0');
        // The leftmost cell is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (bits[size_t(y * w + x)]) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
        f << row;
    }
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Mesh::RegisterType();
    Shader::RegisterType();
    Camera::RegisterTypes();
    World::RegisterType();
    RegisterRenderHooks();
    std::string version;
    // The exit status is needed besides the text, because a shell's "not found" message, captured
    // through 2>&1, can contain the word potrace too.
    if (!Run("potrace --version", &version) || version.find("potrace") == std::string::npos) {
        std::printf("potrace is missing: make bench installs it (scripts/install-deps --bench)\n");
        return 1;
    }
    // Keeps two characters after the first dot, so "potrace 1.16" is printed without the rest of
    // the line.
    std::printf("peer: %s", version.substr(0, version.find('.') + 3).c_str());
    std::printf("\n");
    const renderbench::SceneDesc scene = renderbench::BenchScenes()[1];
    Project* project = Project::Get();
    if (!project || !renderbench::BuildOurScene(scene)) {
        std::printf("the scene cannot be built\n");
        return 1;
    }
    std::printf("scene: %s, 640 x 480, outline mode 1, fill mode 3\n\n", scene.what.c_str());
    project->outputWidth = 640;
    project->outputHeight = 480;
    project->renderCameraIndex = 0;
    project->vector500 = 1;
    project->vector504 = 3;
    Object::BuildFlatList();

    std::printf(
        "grid  cells      rasterise s  edges s  chains s  regions s  simplify s  total s\n");
    for (int detail : {0, 1}) {
        std::unique_ptr<RegionMap> map = NewRegionMap(640, 480, detail + 1);
        if (!map) return 1;
        // Holds the times of all three runs; the median is picked from them below.
        VectorStageTimes best[3];
        for (VectorStageTimes& t : best) {
            VectorFrame frame;
            if (PrepareVectorFrame(*map, 0.0f, frame) != 0) return 1;
            VectorFrameLists lists;
            // Only this call receives the stage times, so preparing the frame is not in the table.
            if (TraceVectorFrame(*map, frame, lists, &t) != 0) return 1;
            EndRenderAll(0.0f);
        }
        // Each stage gets its own median, possibly from different runs: 0.03, 0.01 and 0.02 give
        // 0.02. The printed total is therefore the sum of the medians, not the time of one run.
        auto median = [&](double VectorStageTimes::*stage) {
            double v[3] = {best[0].*stage, best[1].*stage, best[2].*stage};
            std::sort(v, v + 3);
            return v[1];
        };
        const double r = median(&VectorStageTimes::rasterise), e = median(&VectorStageTimes::edges),
                     c = median(&VectorStageTimes::chains), g = median(&VectorStageTimes::regions),
                     s = median(&VectorStageTimes::simplify);
        std::printf("s=%d   %4d x %4d  %11.3f  %7.3f  %8.3f  %9.3f  %10.3f  %7.3f\n", detail + 1,
                    map->width, map->height, r, e, c, g, s, r + e + c + g + s);
    }

    // One binary region map: the spheres' coverage (every object but the floor).
    std::unique_ptr<RegionMap> map = NewRegionMap(640, 480, 1);
    std::vector<char> bits(640 * 480, 0);
    {
        VectorFrame frame;
        if (PrepareVectorFrame(*map, 0.0f, frame) != 0) return 1;
        map->Clear();
        RasteriseVisibleFaces(*map, frame);
        const Object* floor = nullptr; // the scene's first body
        for (const RenderObject& o : frame.render.objects)
            if (o.faceCount > 0) {
                floor = o.object;
                break;
            }
        for (size_t i = 0; i < bits.size(); ++i) {
            const uint32_t w = map->cells[i];
            // The zero test comes first, so a cell without a face is never used as a face index.
            bits[i] = w && frame.faces[size_t(FaceWordIndex(w))].object != floor;
        }
        EndRenderAll(0.0f);
    }
    // A writable array, since mkdtemp replaces the X's in place.
    char folderTemplate[] = "/tmp/qv-bench-trace-XXXXXX";
    if (!mkdtemp(folderTemplate)) return 1;
    const std::string folder = folderTemplate;
    WritePbm(folder + "/map.pbm", bits, 640, 480);
    const double tolerance = TraceTolerance(project->vector505);
    long ourPoints = 0, theirPoints = 0;
    auto ours = [&]() {
        // One word for all covered cells removes the borders between touching spheres, leaving the
        // outline of the coverage. The refill happens before the clock starts.
        for (size_t i = 0; i < bits.size(); ++i)
            map->cells[i] = bits[i] ? 0x000000FFu : kRegionBackground;
        map->ClearEdgeMap();
        const auto start = bench::Clock::now();
        LatticeEdge* edges = nullptr;
        LatticeVertex* vertices = nullptr;
        EdgeChain* chains = nullptr;
        if (map->FindColourEdges(&edges, &vertices) != 0) std::exit(1);
        LinkLatticeEdges(edges);
        if (BuildEdgeChains(&edges, &chains) != 0) std::exit(1);
        LinkEdgeChains(chains);
        SimplifyEdgeChains(chains, tolerance);
        const double seconds = bench::Seconds(start);
        // Reset on each run, or the three runs would add up.
        ourPoints = 0;
        for (const EdgeChain* c = chains; c; c = c->next)
            ourPoints += c->Count();
        FreeEdgeChains(&chains);
        FreeLatticeVertices(&vertices);
        return seconds;
    };
    auto theirs = [&]() {
        const auto start = bench::Clock::now();
        std::string out;
        if (!Run("potrace -a 0 -t 0 -b geojson -o " + folder + "/map.json " + folder + "/map.pbm",
                 &out)) {
            std::printf("potrace failed: %s\n", out.c_str());
            std::exit(1);
        }
        // The clock stops before the JSON is read back, so counting points costs potrace nothing.
        const double seconds = bench::Seconds(start);
        std::ifstream f(folder + "/map.json");
        const std::string json((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
        theirPoints = CountPairs(json);
        return seconds;
    };
    // Both lambdas capture by reference, so the point counts of the last run are still there for
    // printing.
    const std::vector<double> m = bench::Medians3({ours, theirs});
    std::printf("\nbinary map 640 x 480 (%s): chains and simplification (tolerance %.2f)\n",
                (folder + "/map.pbm").c_str(), tolerance);
    std::printf("          seconds  points\n");
    std::printf("ours      %7.4f  %6ld\n", m[0], ourPoints);
    std::printf("potrace   %7.4f  %6ld\n", m[1], theirPoints);
    bench::Ratios ratios;
    ratios.AddTimes("binary map to polygons", "potrace -a 0", m[0], m[1]);
    ratios.Print();
    return 0;
}
