// The image renderer next to POV-Ray and Cycles on five scenes made by one generator (640 x 480,
// 16 samples per pixel, one thread): seconds, median of three runs, for each renderer (ours:
// scene preparation and the whole frame; POV-Ray: the whole run, parsing included; Cycles: the
// render call, as its script measures it), ours / peer, and how far the pictures agree
// (ImageMagick's RMSE, and the share of pixels whose alpha coverage differs; above 0.5 % the
// scenes are not matched). The peers are Debian 12's povray and blender, installed by
// `make bench`. QV_BENCH_RENDER_QUICK=1 renders at 160 x 120, once, to try the bench out;
// QV_BENCH_RENDER_SCENES picks scenes by name.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/render/RenderScenes.h"
#include "buildtools/rescomp/ResPict.h"
#include "geometry/mesh/Mesh.h"
#include "materials/shader/Shader.h"
#include "platform/image/OSIImage.h"
#include "render/core/LumicastRenderer.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/world/World.h"

namespace {

// Runs a command; its standard output and error, and false when it failed.
bool Run(const std::string& command, std::string* out = nullptr) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return false;
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        text.append(buffer, n);
    const int status = pclose(p);
    if (out) *out = text;
    return status == 0;
}

std::string FirstLine(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

bool SavePng(const OSIImage& image, const std::string& path) {
    rescomp::Picture pic{image.Width(), image.Height(), {}};
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            pic.pixels.push_back(image.Row(y)[x]);
    const rescomp::Bytes png = rescomp::WritePng(pic);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

// ImageMagick's RMSE of two pictures (normalised, 0..1), or -1.
double Rmse(const std::string& a, const std::string& b) {
    std::string out;
    Run("compare -metric RMSE '" + a + "' '" + b + "' null:", &out);
    const size_t open = out.find('(');
    return open == std::string::npos ? -1.0 : std::atof(out.c_str() + open + 1);
}

// The share of pixels whose alpha, thresholded at half, differs.
double CoverageDifference(const std::string& a, const std::string& b, int pixels) {
    const std::string ma = a + ".alpha.png", mb = b + ".alpha.png";
    if (!Run("convert '" + a + "' -alpha extract -threshold 50% '" + ma + "'") ||
        !Run("convert '" + b + "' -alpha extract -threshold 50% '" + mb + "'"))
        return -1.0;
    std::string out;
    Run("compare -metric AE '" + ma + "' '" + mb + "' null:", &out);
    return std::atof(out.c_str()) / pixels;
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it comes: the runs are long
    const bool quick = std::getenv("QV_BENCH_RENDER_QUICK") != nullptr;
    const char* only = std::getenv("QV_BENCH_RENDER_SCENES"); // e.g. "S1,S4"; all by default
    const int width = quick ? 160 : 640, height = quick ? 120 : 480, side = 4;
    const int rounds = quick ? 1 : 3;
    Mesh::RegisterType();
    Shader::RegisterType();
    Camera::RegisterTypes();
    World::RegisterType();
    RegisterRenderHooks();

    std::string version;
    if (!Run("povray --version", &version) && version.find("POV-Ray") == std::string::npos) {
        std::printf("POV-Ray is missing: make bench installs it (scripts/install-deps --bench)\n");
        return 1;
    }
    std::printf("peer: %s\n", FirstLine(version.substr(version.find("POV-Ray"))).c_str());
    if (!Run("blender --version", &version)) {
        std::printf("Blender is missing: make bench installs it (scripts/install-deps --bench)\n");
        return 1;
    }
    std::printf("peer: %s (Cycles)\n", FirstLine(version).c_str());
    char folderTemplate[] = "/tmp/qv-bench-render-XXXXXX";
    if (!mkdtemp(folderTemplate)) return 1;
    const std::string folder = folderTemplate;
    std::printf("%d x %d, %d samples per pixel, one thread; pictures in %s\n\n", width, height,
                side * side, folder.c_str());

    bench::Ratios ratios;
    std::string table = "scene  ours s  POV-Ray s  Cycles s  ours/POV  ours/Cycles  RMSE POV  "
                        "RMSE Cycles  coverage POV  coverage Cycles\n";
    for (const renderbench::SceneDesc& scene : renderbench::BenchScenes()) {
        if (only && std::string(only).find(scene.name) == std::string::npos) continue;
        std::printf("%s: %s\n", scene.name.c_str(), scene.what.c_str());
        const auto [pov, py] = renderbench::WritePeerScenes(scene, folder, width, height, side);
        Project* project = Project::Get();
        if (!project || !renderbench::BuildOurScene(scene)) {
            std::printf("  the scene cannot be built\n");
            return 1;
        }
        project->outputWidth = width;
        project->outputHeight = height;
        project->renderFlags = 2 | 2 << 3 | 0x200; // 4 x 4 samples, every one shaded, shadows
        project->renderCameraIndex = 0;
        std::unique_ptr<OSIImage> image(OSIImage::Create(width, height));
        const std::string oursPng = folder + "/" + scene.name + "-ours.png";
        const std::string povPng = folder + "/" + scene.name + "-povray.png";
        const std::string cyclesPng = folder + "/" + scene.name + "-cycles.png";
        auto ours = [&]() {
            const auto start = bench::Clock::now();
            std::unique_ptr<LumicastRenderer> r(LumicastRenderer::Create(image.get()));
            if (!r || r->RenderStill() != 0) return -1.0;
            r.reset();
            return bench::Seconds(start);
        };
        auto povray = [&]() {
            const auto start = bench::Clock::now();
            const bool ok =
                Run("povray +I'" + pov + "' +O'" + povPng + "' +W" + std::to_string(width) + " +H" +
                    std::to_string(height) + " +WT1 +A0.0 +AM1 +R4 +UA +FN -D");
            return ok ? bench::Seconds(start) : -1.0;
        };
        auto cycles = [&]() {
            std::string out;
            if (!Run("blender -b -t 1 --python '" + py + "'", &out)) return -1.0;
            const size_t at = out.find("RENDER_SECONDS");
            return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + 15);
        };
        std::vector<double> t;
        if (rounds == 3) {
            t = bench::Medians3({ours, povray, cycles});
        } else {
            t = {ours(), povray(), cycles()};
        }
        if (!SavePng(*image, oursPng)) return 1;
        const double rPov = Rmse(oursPng, povPng), rCycles = Rmse(oursPng, cyclesPng);
        const int pixels = width * height;
        const double cPov = CoverageDifference(oursPng, povPng, pixels);
        const double cCycles = CoverageDifference(oursPng, cyclesPng, pixels);
        std::printf("  seconds: ours %.2f, POV-Ray %.2f, Cycles %.2f; ours / POV-Ray %.2f, ours / "
                    "Cycles %.2f\n",
                    t[0], t[1], t[2], t[0] / t[1], t[0] / t[2]);
        std::printf("  RMSE: POV-Ray %.4f, Cycles %.4f; alpha coverage differs on %.2f %% "
                    "(POV-Ray), %.2f %% (Cycles)\n",
                    rPov, rCycles, 100 * cPov, 100 * cCycles);
        for (const auto& [peer, share] : {std::pair{"POV-Ray", cPov}, std::pair{"Cycles", cCycles}})
            if (share < 0 || share > 0.005)
                std::printf("  the scene is not matched with %s (coverage differs on more than "
                            "0.5 %% of the pixels)\n",
                            peer);
        char row[256];
        std::snprintf(row, sizeof row,
                      "%-5s  %6.2f  %9.2f  %8.2f  %8.2f  %11.2f  %8.4f  %11.4f  "
                      "%11.2f%%  %14.2f%%\n",
                      scene.name.c_str(), t[0], t[1], t[2], t[0] / t[1], t[0] / t[2], rPov, rCycles,
                      100 * cPov, 100 * cCycles);
        table += row;
        ratios.AddTimes(scene.name + " " + scene.what, "POV-Ray 3.7", t[0], t[1]);
        ratios.AddTimes(scene.name + " " + scene.what, "Cycles (Blender 3.4)", t[0], t[2]);
        Object::DeleteScene();
    }
    std::printf("\n%s", table.c_str());
    ratios.Print();
    return 0;
}
