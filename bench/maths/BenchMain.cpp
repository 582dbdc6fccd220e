// The maths benchmarks' entry: every benchmark runs three times (their median is what counts),
// and, last, one line per kernel gives our time over Eigen's as a speed ratio.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace {
// The console report, keeping the median of each benchmark's repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> medians;
};
} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=3";
    args.push_back(repetitions.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const struct {
        const char* kernel;
        const char* ours;
        const char* peer;
        const char* peerName;
    } pairs[] = {{"4x4 multiply", "OSIMultiply", "EigenMultiply", "Eigen"},
                 {"4x4 invert", "OSIInvert", "EigenInvert", "Eigen inverse()"},
                 {"4x4 invert", "OSIInvert", "EigenInvertLU", "Eigen LU"},
                 {"decompose", "OSIDecompose", "EigenDecompose", "Eigen"}};
    bench::Ratios ratios;
    for (const auto& p : pairs) {
        const auto ours = reporter.medians.find(p.ours), peer = reporter.medians.find(p.peer);
        if (ours != reporter.medians.end() && peer != reporter.medians.end())
            ratios.AddTimes(p.kernel, p.peerName, ours->second, peer->second);
    }
    ratios.Print();
    return 0;
}
