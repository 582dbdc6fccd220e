// Shared by the benchmark programs: timing, the process's CPU time, the median of three runs and
// the closing lines that give ours / peer as a speed ratio for each kernel.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace bench {
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to = Clock::now()) {
    return std::chrono::duration<double>(to - from).count();
}

// CPU time of the whole process (every thread), for shares of a core.
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The peak resident memory of this process so far (VmHWM), in KiB; -1 when unknown.
inline long PeakResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// run() in a child process of its own (so its memory and state start afresh and its peak is its
// own), its figures handed back through a pipe; a value-initialised Figures when the child could
// not be made or gave nothing.
template <class Figures, class Run> Figures InChildProcess(Run&& run) {
    static_assert(std::is_trivially_copyable_v<Figures>);
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return {};
    }
    if (child == 0) {
        close(ends[0]);
        const Figures f = run();
        (void)!write(ends[1], &f, sizeof f);
        _exit(0);
    }
    close(ends[1]);
    Figures f;
    if (read(ends[0], &f, sizeof f) != ssize_t(sizeof f)) f = {};
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return f;
}

// Seconds per call of work(), called again and again until at least minSeconds have passed: a
// figure for kernels too short to time one call at a time.
template <class Work> double SecondsPerCall(Work&& work, double minSeconds) {
    long calls = 0;
    const Clock::time_point t0 = Clock::now();
    double elapsed = 0.0;
    do {
        work();
        ++calls;
        elapsed = Seconds(t0);
    } while (elapsed < minSeconds);
    return elapsed / double(calls);
}

// The median of three runs of run(), which returns a figure.
template <class Run> double Median3(Run&& run) {
    double v[3];
    for (double& x : v)
        x = run();
    std::sort(v, v + 3);
    return v[1];
}

// The median of three runs of each, taken in turns (a, b, c, a, b, c, ...) so that a change in
// the machine's load falls on every side alike.
inline std::vector<double> Medians3(const std::vector<std::function<double()>>& runs) {
    std::vector<std::vector<double>> v(runs.size());
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < runs.size(); ++i)
            v[i].push_back(runs[i]());
    }
    std::vector<double> out;
    for (std::vector<double>& x : v) {
        std::sort(x.begin(), x.end());
        out.push_back(x[1]);
    }
    return out;
}

// Ratio lines collected while a bench runs and printed last, one per kernel: our speed over the
// peer's (above 1 we are faster). Give both as speeds (work per second) or both as times.
class Ratios {
public:
    void AddSpeeds(const std::string& kernel, const std::string& peer, double ours, double theirs) {
        lines_.push_back({kernel, peer, theirs > 0 ? ours / theirs : 0.0});
    }
    void AddTimes(const std::string& kernel, const std::string& peer, double ours, double theirs) {
        lines_.push_back({kernel, peer, ours > 0 ? theirs / ours : 0.0});
    }
    void Print() const {
        std::printf("\nours / peer, speed ratio, median of three runs (above 1: ours is faster)\n");
        for (const Line& l : lines_)
            // Ratios far below 1 keep their digits.
            std::printf(l.ratio > 0 && l.ratio < 0.001 ? "ratio  %-44s %-30s %9.3e\n"
                                                       : "ratio  %-44s %-30s %7.3f\n",
                        l.kernel.c_str(), l.peer.c_str(), l.ratio);
    }

private:
    struct Line {
        std::string kernel, peer;
        double ratio;
    };
    std::vector<Line> lines_;
};
} // namespace bench
