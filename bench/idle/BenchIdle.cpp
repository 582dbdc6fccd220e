// CPU use of the idle program: the real start-up chain (desk with its bar and fade thread, the
// main loop) on a headless 1024 x 768 screen with the built program folder, nothing happening:
// the user's preferences ask for no document at start-up; three spans of 10 s after a second to
// settle; then the same with a mesh's properties window open (its live-update thread waiting).
// Prints the share of one core of each and, last, the medians' ratios to the goal of half a
// percent.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/frame/AppFrame.h"
#include "app/infowin/ObjectInfo.h"
#include "app/prefs/Preferences.h"
#include "bench/BenchSupport.h"
#include "bench/common/BenchProgram.h"
#include "geometry/mesh/Mesh.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/document/Project.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {
constexpr double kSeconds = 10.0;
constexpr double kGoalPercent = 0.5;

// Three spans of idle, the median share of one core.
double IdleShare(const char* what) {
    return bench::Median3([what] {
        const double cpu0 = bench::ProcessCpuSeconds();
        const auto wall0 = bench::Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        const double share = 100.0 * (bench::ProcessCpuSeconds() - cpu0) / bench::Seconds(wall0);
        std::printf("idle program%s, %.0f s: %6.3f %% of one core\n", what, kSeconds, share);
        return share;
    });
}

// Opens a keyed mesh's properties window on the main thread when the watcher asks.
class OpenerWindow : public OSIWindow {
public:
    OpenerWindow() : OSIWindow(0, 3) {}
    void Notify(OSIEvent&) override {
        Project* project = Project::Get();
        Mesh* mesh =
            project ? Mesh::CreateFromDataResource(kStockSphere, {100, 100, 100}) : nullptr;
        if (mesh && mesh->SetKeyFrameAt(project->currentTime, kKeyPartsAll) == kOSINoErr) {
            mesh->OpenInfoWindow();
            opened = dynamic_cast<ObjectInfo*>(OSIWindow::GetFront(false)) != nullptr;
        }
        done = true;
    }
    std::atomic<bool> opened{false};
    std::atomic<bool> done{false};
};

// The program's frame; once the main loop runs, a watcher measures and then asks it to quit.
class IdleFrame : public AppFrame {
public:
    // The scratch user folder gets preferences that open nothing at start-up (a new document
    // would first ask where to save it).
    [[nodiscard]] OSIErr StartSubsystems() override {
        if (OSIErr err = AppFrame::StartSubsystems()) return err;
        gPreferences.ONST = 0;
        return gPreferences.Save();
    }
    // The mesh made for the properties window is not kept: nothing is asked at quitting.
    bool AskSaveChanges() override { return true; }
    void Begin() override {
        AppFrame::Begin();
        opener_ = std::make_unique<OpenerWindow>();
        watcher_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            percent = IdleShare("");
            OSIPostNotification(opener_.get(), 0);
            while (!opener_->done)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (opener_->opened) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                infoPercent = IdleShare(", a properties window open");
            }
            OSIPostQuit();
        });
    }
    ~IdleFrame() override {
        if (watcher_.joinable()) watcher_.join();
    }
    double percent = -1.0;
    double infoPercent = -1.0;

private:
    std::unique_ptr<OpenerWindow> opener_;
    std::thread watcher_;
};
} // namespace

int main() {
    double percent = -1.0, infoPercent = -1.0;
    {
        bench::ScratchProgram program("bench-idle");
        OSIInstallControls();
        IdleFrame frame;
        if (OSIWinMain(frame, "", program.options) != 0) return 1;
        percent = frame.percent;
        infoPercent = frame.infoPercent;
    }
    if (percent < 0) {
        std::fprintf(stderr, "bench_idle: the program did not start\n");
        return 1;
    }
    if (infoPercent < 0) {
        std::fprintf(stderr, "bench_idle: the properties window did not open\n");
        return 1;
    }
    std::printf("idle program (desk, fade thread, main loop), median: %6.3f %% of one core "
                "(goal: under %.1f %%)\n",
                percent, kGoalPercent);
    std::printf("idle program with a properties window open, median: %6.3f %% of one core "
                "(goal: under %.1f %%)\n",
                infoPercent, kGoalPercent);
    bench::Ratios ratios;
    ratios.AddTimes("idle program, share of a core", "goal 0.5 %", percent, kGoalPercent);
    ratios.AddTimes("idle, properties window open, share of a core", "goal 0.5 %", infoPercent,
                    kGoalPercent);
    ratios.Print();
    return 0;
}
