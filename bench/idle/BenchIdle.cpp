// CPU use of the idle program: the real start-up chain (desk with its bar and fade thread, the
// main loop) on a headless 1024 x 768 screen with the built program folder, nothing happening:
// three spans of 10 s after a second to settle. Prints the share of one core of each and, last,
// the median's ratio to the goal of half a percent.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/frame/AppFrame.h"
#include "bench/BenchSupport.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/io/OSIFile.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {
constexpr double kSeconds = 10.0;
constexpr double kGoalPercent = 0.5;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The program's frame; once the main loop runs, a watcher measures and then asks it to quit.
class IdleFrame : public AppFrame {
public:
    void Begin() override {
        AppFrame::Begin();
        watcher_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            percent = bench::Median3([] {
                const double cpu0 = ProcessCpuSeconds();
                const auto wall0 = bench::Clock::now();
                std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
                const double share = 100.0 * (ProcessCpuSeconds() - cpu0) / bench::Seconds(wall0);
                std::printf("idle program, %.0f s: %6.3f %% of one core\n", kSeconds, share);
                return share;
            });
            OSIPostQuit();
        });
    }
    ~IdleFrame() override {
        if (watcher_.joinable()) watcher_.join();
    }
    double percent = -1.0;

private:
    std::thread watcher_;
};
} // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path exe = fs::canonical("/proc/self/exe");
    const fs::path scratch =
        fs::temp_directory_path() / ("qv_bench_idle_" + std::to_string(getpid()));
    fs::create_directories(scratch / "user");
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
    OSISetUserResourceFolder((scratch / "user").string());
    OSIInstallControls();
    OSIStartOptions options;
    options.backend = HostBackendKind::kHeadless;
    options.width = 1024;
    options.height = 768;
    options.instanceName = "bench-idle";
    options.programFolder = (exe.parent_path().parent_path() / "Quelvaris").string();
    double percent = -1.0;
    {
        IdleFrame frame;
        if (OSIWinMain(frame, "", options) != 0) return 1;
        percent = frame.percent;
    }
    fs::remove_all(scratch);
    if (percent < 0) {
        std::fprintf(stderr, "bench_idle: the program did not start\n");
        return 1;
    }
    std::printf("idle program (desk, fade thread, main loop), median: %6.3f %% of one core "
                "(goal: under %.1f %%)\n",
                percent, kGoalPercent);
    bench::Ratios ratios;
    ratios.AddTimes("idle program, share of a core", "goal 0.5 %", percent, kGoalPercent);
    ratios.Print();
    return 0;
}
