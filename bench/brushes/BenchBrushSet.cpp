// Start-up of the real program (headless 1024 x 768 screen, the built program folder) with a
// brush set of 100,000 valid records in PREF 129, next to the same start-up without a set (the
// 14 stock brushes): seconds of the subsystems' start (tools, workspaces and palettes, the brush
// palette reading its set among them) and of the whole start-up to the main loop, the peak
// resident memory and the brushes loaded; each start in a process of its own, three of each,
// medians. Last, the ratio of the big set's subsystem start to the goal of 2 s.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/AppFrame.h"
#include "app/prefs/Preferences.h"
#include "bench/BenchSupport.h"
#include "bench/common/BenchProgram.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "platform/events/OSIPostEvent.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {
constexpr int kRecords = 100000;
constexpr double kGoalSeconds = 2.0;

struct Figures {
    double subsystems = -1; // the subsystems' start
    double seconds = -1;    // the whole start-up
    long peakKiB = -1;
    int brushes = -1;
};

// The set file: `records` copies of a default brush record, numbered by their side counts.
bool WriteSet(int records) {
    OSIFileSpec spec;
    if (spec.SetToUserResource(BrushPalette::kSetType, BrushPalette::kSetNumber)) return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(size_t(records) * Brush::kRecordSize);
    const unsigned char head[8] = {'B', 'R', 'S', 'H', 0, 0, 0, Brush::kBodySize};
    for (int i = 0; i < records; ++i) {
        bytes.insert(bytes.end(), head, head + 8);
        for (int p = 0; p < Brush::kPoints; ++p) { // x = p / 15, y = 1 - x, as floats
            const float xy[2] = {float(p) / 15.0f, 1.0f - float(p) / 15.0f};
            for (float v : xy) {
                uint32_t u;
                std::memcpy(&u, &v, 4);
                for (int s = 24; s >= 0; s -= 8)
                    bytes.push_back(uint8_t(u >> s));
            }
        }
        const uint32_t tail[2] = {uint32_t(3 + i % 29), 0};
        for (uint32_t u : tail)
            for (int s = 24; s >= 0; s -= 8)
                bytes.push_back(uint8_t(u >> s));
    }
    std::ofstream out(spec.PathStd(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

class TimedFrame : public AppFrame {
public:
    explicit TimedFrame(bench::Clock::time_point start) : start_(start) {}
    [[nodiscard]] OSIErr StartSubsystems() override {
        const bench::Clock::time_point from = bench::Clock::now();
        const OSIErr err = AppFrame::StartSubsystems();
        figures.subsystems = bench::Seconds(from);
        return err;
    }
    void Begin() override {
        figures.seconds = bench::Seconds(start_);
        figures.peakKiB = bench::PeakResidentKiB();
        figures.brushes = Brush::Count();
        gPreferences.ONST = 0; // no start-up document: a new one would ask where to save it
        AppFrame::Begin();
        OSIPostQuit();
    }
    Figures figures;

private:
    bench::Clock::time_point start_;
};

// One start in a child process, with or without the big set.
Figures StartOnce(bool bigSet) {
    return bench::InChildProcess<Figures>([bigSet] {
        Figures f;
        bench::ScratchProgram program("bench-brushes");
        OSIInstallControls();
        RegisterBrushPalette();
        if (!bigSet || WriteSet(kRecords)) {
            TimedFrame frame(bench::Clock::now());
            if (OSIWinMain(frame, "", program.options) == 0) f = frame.figures;
        }
        return f;
    });
}
} // namespace

int main() {
    std::vector<Figures> big, stock;
    for (int round = 0; round < 3; ++round) {
        big.push_back(StartOnce(true));
        stock.push_back(StartOnce(false));
        for (const auto* runs : {&big, &stock}) {
            const Figures& f = runs->back();
            if (f.seconds < 0) {
                std::fprintf(stderr, "bench_brushes: the program did not start\n");
                return 1;
            }
            std::printf("start-up, %-27s subsystems %7.3f s, whole %7.3f s, peak %7.1f MB, "
                        "%d brushes\n",
                        runs == &big ? "100,000-record brush set:" : "no brush set (stock):",
                        f.subsystems, f.seconds, double(f.peakKiB) / 1024.0, f.brushes);
        }
    }
    auto median = [](std::vector<Figures> v, auto field) {
        std::vector<double> x;
        for (const Figures& f : v)
            x.push_back(double(f.*field));
        std::sort(x.begin(), x.end());
        return x[1];
    };
    const double bigSeconds = median(big, &Figures::subsystems);
    std::printf("subsystems' start with a 100,000-record brush set, median: %.3f s (goal: under "
                "%.0f s), whole start-up %.3f s, peak %.1f MB; without a set: %.3f s, whole "
                "%.3f s, peak %.1f MB\n",
                bigSeconds, kGoalSeconds, median(big, &Figures::seconds),
                median(big, &Figures::peakKiB) / 1024.0, median(stock, &Figures::subsystems),
                median(stock, &Figures::seconds), median(stock, &Figures::peakKiB) / 1024.0);
    bench::Ratios ratios;
    ratios.AddTimes("start with a 100,000-record brush set", "goal 2 s", bigSeconds, kGoalSeconds);
    ratios.Print();
    return 0;
}
