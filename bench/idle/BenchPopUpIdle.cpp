// CPU use while a modal pop-up is open and idle: the mode chooser tracked on a headless
// 1024 x 768 desk with the button held and the mouse still, three spans of 3 s. Prints the
// share of one core of each and, last, the median's ratio to the goal of 2 %.
#include <cstdio>
#include <memory>

#include "bench/BenchSupport.h"
#include "platform/image/OSIImage.h"
#include "platform/windows/OSIWindow.h"
#include "ui/popups/ModeEdit.h"

namespace {
constexpr double kSeconds = 3.0;
constexpr double kGoalPercent = 2.0;

} // namespace

int main() {
    if (!HostStartup(HostBackendKind::kHeadless, 1024, 768)) return 1;
    if (OSIRegisterWindowClass() != 0) return 1;
    auto* desk = new OSIWindow(0, OSIWindow::kDesk | 3);
    OSIPoint screen;
    screen.Set(1024, 768);
    desk->SetSize(screen);
    desk->Show(true);

    std::unique_ptr<OSIImage> sheet(
        OSIImage::Create(ModeEdit::kSheetWidth, ModeEdit::kSheetHeight));
    if (!sheet) return 1;
    sheet->Fill();

    // The spans are measured from the loop's own polls; after the third the button goes up
    // over nothing and a second click closes the chooser.
    double shares[3] = {};
    int span = 0;
    double cpu0 = bench::ProcessCpuSeconds();
    auto wall0 = bench::Clock::now();
    HostSetPumpHook([&] {
        if (span >= 3) {
            HostInputButton(VK_LBUTTON, span++ % 2 == 1);
            return;
        }
        const double wall = bench::Seconds(wall0);
        if (wall < kSeconds) return;
        shares[span] = 100.0 * (bench::ProcessCpuSeconds() - cpu0) / wall;
        std::printf("mode chooser open and idle, %.0f s: %6.3f %% of one core\n", kSeconds,
                    shares[span]);
        cpu0 = bench::ProcessCpuSeconds();
        wall0 = bench::Clock::now();
        if (++span == 3) HostInputButton(VK_LBUTTON, false);
    });
    HostInputMouseMove(500, 300);
    HostInputButton(VK_LBUTTON, true);
    int32_t mode = 0;
    OSIPoint at;
    at.Set(400, 200);
    ModeEdit::Run(&at, sheet.get(), &mode);
    HostSetPumpHook(nullptr);
    delete desk;
    OSIUnregisterWindowClass();
    HostShutdown();

    std::sort(shares, shares + 3);
    const double percent = shares[1];
    std::printf("pop-up open and idle, median: %6.3f %% of one core (goal: under %.1f %%)\n",
                percent, kGoalPercent);
    bench::Ratios ratios;
    ratios.AddTimes("pop-up open and idle, share of a core", "goal 2 %", percent, kGoalPercent);
    ratios.Print();
    return 0;
}
