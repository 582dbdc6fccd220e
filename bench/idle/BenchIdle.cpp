// CPU use of the idle program: the real start-up chain (desk with its bar and fade thread, the
// main loop) on a headless 1024 x 768 screen with the built program folder, nothing happening:
// the user's preferences ask for no document at start-up; three spans of 10 s after a second to
// settle. Prints the share of one core of each and, last,
// the median's ratio to the goal of half a percent.
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/frame/AppFrame.h"
#include "app/prefs/Preferences.h"
#include "bench/BenchSupport.h"
#include "bench/common/BenchProgram.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIPostEvent.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {
constexpr double kSeconds = 10.0;
constexpr double kGoalPercent = 0.5;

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
    void Begin() override {
        AppFrame::Begin();
        watcher_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            percent = bench::Median3([] {
                const double cpu0 = bench::ProcessCpuSeconds();
                const auto wall0 = bench::Clock::now();
                std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
                const double share =
                    100.0 * (bench::ProcessCpuSeconds() - cpu0) / bench::Seconds(wall0);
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
    double percent = -1.0;
    {
        bench::ScratchProgram program("bench-idle");
        OSIInstallControls();
        IdleFrame frame;
        if (OSIWinMain(frame, "", program.options) != 0) return 1;
        percent = frame.percent;
    }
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
