// The model view in the real program on a headless 1024 x 768 screen with the built program
// folder. Frames per second of a 640 x 480 model view redrawing a 1M-face mesh while it is
// rotated, through SoftDraw and through OpenGL on Mesa (a full redraw, and a quick one, which
// draws the mesh's low-detail faces); then the idle program's share of one core with the stock
// sphere in the view, its turntable off and spinning (which redraws the view 20 times a second).
// Figures are medians of three runs; the ratio lines come last: OpenGL against SoftDraw, and the
// still turntable's idle share against the goal of 1 %.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/frame/AppFrame.h"
#include "app/prefs/Preferences.h"
#include "app/tools/Tool.h"
#include "app/views/ModelWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/WorkSpace.h"
#include "bench/BenchSupport.h"
#include "geometry/mesh/Mesh.h"
#include "platform/app/OSIMain.h"
#include "platform/draw/OSIContext.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIPopUpsInstall.h"

namespace {
constexpr int32_t kSide = 709; // 709 x 709 vertices: 1,002,528 faces
constexpr double kIdleSeconds = 5.0;
constexpr double kGoalPercent = 1.0;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A bumpy sphere of kSide x kSide vertices, rows from pole to pole, faces counter-clockwise.
Mesh* BumpySphere() {
    Mesh* m = Mesh::Create(kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
    if (!m) return nullptr;
    int32_t i = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next, ++i) {
        const double phi = M_PI * (i / kSide + 0.5) / kSide, theta = 2 * M_PI * (i % kSide) / kSide;
        const double r = 150.0 * (1.0 + 0.04 * std::sin(9 * theta) * std::sin(7 * phi));
        v->position = {float(r * std::sin(phi) * std::cos(theta)), float(r * std::cos(phi)),
                       float(-r * std::sin(phi) * std::sin(theta))};
    }
    MeshFace* f = m->faces;
    for (int32_t y = 0; y + 1 < kSide; ++y)
        for (int32_t x = 0; x + 1 < kSide; ++x) {
            const intptr_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            f->corner[0].index = a;
            f->corner[1].index = c;
            f->corner[2].index = d;
            f = f->next;
            f->corner[0].index = a;
            f->corner[1].index = d;
            f->corner[2].index = b;
            f = f->next;
        }
    m->ResolveFaceVertices();
    m->Update();
    return m;
}

// A window that wakes the main loop when the watcher posts to it.
class WakeWindow : public OSIWindow {
public:
    WakeWindow() : OSIWindow(0, 3) {}
};

class BenchFrame : public AppFrame {
public:
    void Begin() override {
        // No start-up document: a new one would first ask where to save it.
        gPreferences.ONST = 0;
        AppFrame::Begin();
        if (!Project::Get()) return;
        ModelWindowParams* record = ModelWindowParams::First();
        Mesh* mesh = BumpySphere();
        if (!record || !mesh) return;
        record->rect.Set(200, 100, 840, 580);
        WorkSpace* tools = WorkSpace::Get(WorkSpaceKind::kTools);
        WorkSpace::SetCurrent(tools);
        for (int32_t renderer = 0; renderer < OSIContext::CountRenderers(); ++renderer) {
            gPreferences.EN3D = renderer;
            record->CloseWindow();
            tools->OpenWindow(record);
            auto* view = dynamic_cast<ModelWindow*>(record->window);
            if (!view) return;
            view->SetZoomPreset(0);
            const std::string name = view->GetContext()->GetName().Std();
            for (int32_t flags : {kToolRedrawFull, kToolRedrawQuick}) {
                const double fps = bench::Median3([&] {
                    int frames = 0;
                    const auto t0 = bench::Clock::now();
                    while (bench::Seconds(t0) < 1.0) {
                        // Turned as the rotate tool turns it, 2 degrees a frame.
                        OSIMatrix r;
                        r.SetIdentity();
                        r.RotateTrackball(3.5f, 1.0f, 10.0f);
                        r.Multiply(record->viewRotation, record->viewRotation);
                        record->viewRotation.NormalizeRows();
                        view->DrawNow(flags);
                        ++frames;
                    }
                    return frames / bench::Seconds(t0);
                });
                std::printf("model view 640 x 480, 1M faces, %s redraw, %-8s %7.2f frames/s\n",
                            flags == kToolRedrawFull ? "full " : "quick", name.c_str(), fps);
                fps_[renderer][flags == kToolRedrawFull ? 0 : 1] = fps;
            }
        }
        gPreferences.EN3D = 0;
        // The idle figures: the stock sphere in the view, as a new document has it.
        Mesh* sphere = Mesh::CreateFromDataResource(kStockSphere, {100, 100, 100});
        if (!sphere) return;
        tools->SetEditedObject(sphere);
        delete mesh;
        record->CloseWindow();
        tools->OpenWindow(record);
        auto* view = dynamic_cast<ModelWindow*>(record->window);
        if (!view) return;
        WakeWindow wake;
        for (int32_t mode : {kTurntableOff, kTurntableVertical}) {
            view->SetTurntableMode(mode);
            const double share = bench::Median3([&] {
                std::atomic<bool> done{false};
                std::thread watcher([&] {
                    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
                    done = true;
                    OSIPostNotification(&wake, 0);
                });
                const double cpu0 = ProcessCpuSeconds();
                const auto wall0 = bench::Clock::now();
                while (!done)
                    gOSIEvent.GetNext();
                const double s = 100.0 * (ProcessCpuSeconds() - cpu0) / bench::Seconds(wall0);
                watcher.join();
                return s;
            });
            std::printf("idle program, stock sphere in the view, turntable %-4s %6.3f %% of one "
                        "core%s\n",
                        mode == kTurntableOff ? "off:" : "on:", share,
                        mode == kTurntableOff ? "" : " (a quick redraw every 0.05 s)");
            idle_[mode == kTurntableOff ? 0 : 1] = share;
        }
        view->SetTurntableMode(kTurntableOff);
        ok = true;
        // The bench's own meshes are no change to keep: the quit asks nothing.
        if (Project* project = Project::Get()) project->documentModified = 0;
        OSIPostQuit();
    }

    void PrintRatios() const {
        bench::Ratios ratios;
        if (fps_[1][0] > 0) {
            ratios.AddSpeeds("model view, 1M faces, full redraw", "OpenGL (Mesa) vs SoftDraw",
                             fps_[1][0], fps_[0][0]);
            ratios.AddSpeeds("model view, 1M faces, quick redraw", "OpenGL (Mesa) vs SoftDraw",
                             fps_[1][1], fps_[0][1]);
        }
        ratios.AddTimes("idle, turntable off, share of a core", "goal 1 %", idle_[0], kGoalPercent);
        ratios.Print();
    }

    bool ok = false;

private:
    double fps_[2][2] = {};
    double idle_[2] = {};
};
} // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path exe = fs::canonical("/proc/self/exe");
    const fs::path scratch =
        fs::temp_directory_path() / ("qv_bench_views_" + std::to_string(getpid()));
    fs::create_directories(scratch / "user");
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
    OSISetUserResourceFolder((scratch / "user").string());
    OSIInstallControls();
    OSIInstallPopUps();
    OSIStartOptions options;
    options.backend = HostBackendKind::kHeadless;
    options.width = 1024;
    options.height = 768;
    options.instanceName = "bench-views";
    options.programFolder = (exe.parent_path().parent_path() / "Quelvaris").string();
    bool ok = false;
    {
        BenchFrame frame;
        if (OSIWinMain(frame, "", options) != 0) return 1;
        ok = frame.ok;
        if (ok) frame.PrintRatios();
    }
    fs::remove_all(scratch);
    if (!ok) {
        std::fprintf(stderr, "bench_views: the model view could not be set up\n");
        return 1;
    }
    return 0;
}
