// CPU use of an idle program: the event pump with a desk and two windows, nothing happening,
// and the same pump while a mouse button is held (tracking). Prints the share of one core.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/events/OSIEvent.h"
#include "platform/host/Host.h"
#include "platform/windows/OSIWindow.h"

namespace {

double CoreShare(double seconds) {
    const std::clock_t cpu0 = std::clock();
    const auto wall0 = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count() <
           seconds)
        gOSIEvent.GetNext();
    const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return 100.0 * cpu / wall;
}

} // namespace

int main() {
    if (!HostStartup(HostBackendKind::kHeadless, 1024, 768) || OSIRegisterWindowClass() != 0)
        return 1;
    auto* desk = new OSIWindow(0, OSIWindow::kDesk | 3);
    OSIPoint size;
    size.Set(1024, 768);
    desk->SetSize(size);
    desk->Show(true);
    auto* w = new OSIWindow(0, OSIWindow::kContentClicks | OSIWindow::kShowWhenBuilt);
    size.Set(300, 200);
    w->SetSize(size);
    OSIPoint at;
    at.Set(100, 100);
    w->MoveTo(at);
    new OSIWindow(0, OSIWindow::kShowWhenBuilt);
    std::printf("idle pump, 3 s:             %5.2f %% of one core (target: well under 5 %%)\n",
                CoreShare(3.0));
    HostInputMouseMove(150, 150);
    HostInputButton(VK_LBUTTON, true);
    std::printf("pump tracking a held button: %5.2f %% of one core\n", CoreShare(3.0));
    HostInputButton(VK_LBUTTON, false);
    OSIUnregisterWindowClass();
    HostShutdown();
    return 0;
}
