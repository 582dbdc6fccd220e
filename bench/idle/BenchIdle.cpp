// CPU use of the idle program: the real start-up chain (desk with its bar and fade thread, the
// main loop) on a headless 1024 x 768 screen with the built program folder, nothing happening:
// three spans of 10 s after a second to settle; then the same with a mesh's properties window
// open, first with its name field focused, then with the window focused (its live-update thread
// waiting). Prints the share of one core of each and, last, the medians' ratios to the goal of
// half a percent.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/frame/AppFrame.h"
#include "app/infowin/ObjectInfo.h"
#include "app/prefs/Preferences.h"
#include "bench/BenchSupport.h"
#include "bench/common/BenchProgram.h"
#include "geometry/mesh/Mesh.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/host/Host.h"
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

// Acts on the main thread for the watcher: 0 opens a keyed mesh's properties window (its name
// field takes the keyboard, which holds the worker threads), 1 gives the keyboard to the window
// itself (the threads run, as after a click on the window), 2 closes it, drops the bench's own
// change of the document and quits.
class Helper : public OSIWindow {
public:
    Helper() : OSIWindow(0, 3) {}
    void Notify(OSIEvent& event) override {
        switch (event.message) {
        case 0:
            if (Project* project = Project::Get()) {
                Mesh* mesh = Mesh::CreateFromDataResource(kStockSphere, {100, 100, 100});
                if (mesh && mesh->SetKeyFrameAt(project->currentTime, kKeyPartsAll) == kOSINoErr) {
                    mesh->OpenInfoWindow();
                    info_ = dynamic_cast<ObjectInfo*>(OSIWindow::GetFront(false));
                    opened = info_ != nullptr;
                }
            }
            break;
        case 1:
            if (info_) HostSetFocus(info_->GetHandle());
            break;
        default:
            delete info_;
            info_ = nullptr;
            if (Project* project = Project::Get()) project->documentModified = 0;
            OSIPostQuit();
            break;
        }
        done = true;
    }
    // Posts the request and waits until it has been carried out.
    void Ask(int32_t what) {
        done = false;
        OSIPostNotification(this, what);
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::atomic<bool> opened{false};

private:
    std::atomic<bool> done{false};
    ObjectInfo* info_ = nullptr;
};

// The program's frame; once the main loop runs, a watcher measures and then asks it to quit.
class IdleFrame : public AppFrame {
public:
    void Begin() override {
        // No start-up document: a new one would first ask where to save it.
        gPreferences.ONST = 0;
        AppFrame::Begin();
        helper_ = new Helper(); // a window: shutdown deletes it
        watcher_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            percent = IdleShare("");
            helper_->Ask(0);
            if (helper_->opened) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                fieldPercent = IdleShare(", properties window, name field focused");
                helper_->Ask(1);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                infoPercent = IdleShare(", properties window focused");
            }
            helper_->Ask(2);
        });
    }
    ~IdleFrame() override {
        if (watcher_.joinable()) watcher_.join();
    }
    double percent = -1.0;
    double fieldPercent = -1.0;
    double infoPercent = -1.0;

private:
    Helper* helper_ = nullptr;
    std::thread watcher_;
};
} // namespace

int main() {
    double percent = -1.0, fieldPercent = -1.0, infoPercent = -1.0;
    {
        bench::ScratchProgram program("bench-idle");
        OSIInstallControls();
        IdleFrame frame;
        if (OSIWinMain(frame, "", program.options) != 0) return 1;
        percent = frame.percent;
        fieldPercent = frame.fieldPercent;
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
    std::printf("idle program, properties window open, its name field focused (worker threads "
                "held), median: %6.3f %% of one core\n",
                fieldPercent);
    std::printf("idle program, properties window open and focused (its live-update thread "
                "waiting), median: %6.3f %% of one core (goal: under %.1f %%)\n",
                infoPercent, kGoalPercent);
    bench::Ratios ratios;
    ratios.AddTimes("idle program, share of a core", "goal 0.5 %", percent, kGoalPercent);
    ratios.AddTimes("idle, properties window open, share of a core", "goal 0.5 %", infoPercent,
                    kGoalPercent);
    ratios.Print();
    return 0;
}
