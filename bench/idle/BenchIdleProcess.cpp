// The real program idle as its own process: the built program folder's `varnholt` on a virtual
// X screen of 1024 x 768 (a fresh per-user folder each run), left alone for 20 s in three
// states: on the desk with no document; with a new document (Ctrl+N, named in the save dialog)
// in the Composer; and with one in the Tools workspace (preference IWSP 0 and 1). Measured from
// /proc: the share of one core (the run time of every thread, schedstat) and the voluntary
// context switches of each thread, which count its wake-ups. Three runs of each state; the
// medians, then their ratios to the goals (under 0.2 % of a core, at most 2 wake-ups a second on
// the main thread and 5 for all threads together).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/common/BenchChild.h"

namespace {
namespace fs = std::filesystem;

constexpr const char* kBench = "bench_idle_process";
constexpr double kIdleSeconds = 20;
constexpr double kGoalPercent = 0.2, kGoalMainWakes = 2, kGoalAllWakes = 5;

[[noreturn]] void Fail(const std::string& why) {
    bench::Fail(kBench, why);
}

// One thread's run time (ns, schedstat) and voluntary context switches.
struct TaskCounts {
    double runNs = 0;
    long waits = 0;
};

std::map<std::string, TaskCounts> Tasks(pid_t pid) {
    std::map<std::string, TaskCounts> out;
    const fs::path dir = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        TaskCounts c;
        std::ifstream sched(e.path() / "schedstat");
        if (!(sched >> c.runNs)) continue;
        std::ifstream status(e.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                c.waits = std::stol(line.substr(24));
        out[e.path().filename().string()] = c;
    }
    return out;
}

struct Figures {
    double percent = 0, mainWakes = 0, allWakes = 0;
    int threads = 0;
};

// The counts over kIdleSeconds of doing nothing.
Figures Measure(pid_t pid) {
    const auto before = Tasks(pid);
    const auto wall0 = bench::Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    const auto after = Tasks(pid);
    const double wall = bench::Seconds(wall0);
    Figures f;
    double runNs = 0;
    for (const auto& [tid, c] : after) {
        const auto was = before.find(tid);
        const TaskCounts start = was == before.end() ? TaskCounts{} : was->second;
        runNs += c.runNs - start.runNs;
        const double wakes = double(c.waits - start.waits) / wall;
        f.allWakes += wakes;
        if (tid == std::to_string(pid)) f.mainWakes = wakes;
    }
    f.threads = int(after.size());
    f.percent = 100.0 * runNs * 1e-9 / wall;
    return f;
}

enum class State { kDesk, kComposer, kTools };
const char* const kStateNames[] = {"desk, no document", "new document, Composer",
                                   "new document, Tools workspace"};

// One start of the program in a state: a fresh per-user folder, no start-up document.
class ProgramRun {
public:
    ProgramRun(const fs::path& program, const fs::path& scratch, const std::string& display,
               State state) {
        const fs::path home = scratch / ("run" + std::to_string(++runs_));
        const fs::path run = home / "run", config = home / "config";
        const fs::path prefs = config / "quelvaris/Resources/PREF/R0128.RES";
        fs::create_directories(run);
        fs::create_directories(prefs.parent_path());
        chmod(run.c_str(), 0700);
        // ONST 0: nothing at start-up; IWSP: the workspace a document enters (0 the Composer).
        std::string record("ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\0END \0\0\0\0", 32);
        if (state == State::kTools) record[23] = 1;
        std::ofstream(prefs, std::ios::binary) << record;
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        pid = bench::Spawn({program.string()});
        if (pid < 0) Fail("the program did not start");
        const fs::path socket = run / "quelvaris/QuelvarisPro.sock";
        if (!bench::WaitFor([&] { return fs::exists(socket); }, 60))
            Fail("the program made no socket");
        if (!bench::WaitFor([&] { return bench::Settled(pid); }, 60))
            Fail("the program did not settle after its start");
        if (state != State::kDesk) {
            // Ctrl+N asks where to save the new document; its name typed and Return.
            const fs::path doc = home / "idle";
            if (bench::Shell("xdotool key ctrl+n") != 0) Fail("xdotool failed");
            if (!bench::WaitFor([&] { return bench::Settled(pid); }, 60))
                Fail("the program did not settle after Ctrl+N");
            // (type takes every word after it as text: Return is a command of its own)
            if (bench::Shell("xdotool type --delay 20 '" + doc.string() + "'") != 0 ||
                bench::Shell("xdotool key Return") != 0)
                Fail("xdotool failed");
            const fs::path file = doc.string() + ".CMF";
            if (!bench::WaitFor([&] { return fs::exists(file) && fs::file_size(file) > 0; }, 60))
                Fail("no new document at " + file.string());
            if (!bench::WaitFor([&] { return bench::Settled(pid); }, 60))
                Fail("the program did not settle with the new document");
        }
        // Past the second in which the desk keeps its heartbeat after the last input.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    ~ProgramRun() { bench::EndChild(pid); }

    pid_t pid = -1;

private:
    static inline int runs_ = 0;
};

} // namespace

int main() {
    const fs::path exe = fs::canonical("/proc/self/exe");
    const fs::path program = exe.parent_path().parent_path() / "Quelvaris" / "varnholt";
    if (!fs::exists(program)) Fail("no program at " + program.string());
    const fs::path scratch =
        fs::temp_directory_path() / ("qv_bench_idle_process_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    bench::Ratios ratios;
    {
        bench::Xvfb screen(kBench, 1024, 768);
        for (const State state : {State::kDesk, State::kComposer, State::kTools}) {
            const char* name = kStateNames[int(state)];
            std::vector<Figures> runs;
            for (int i = 0; i < 3; ++i) {
                ProgramRun run(program, scratch, screen.name, state);
                const Figures f = Measure(run.pid);
                std::printf("idle program, %s, %.0f s: %6.3f %% of one core, wake-ups a second: "
                            "main thread %5.2f, all %d threads %5.2f\n",
                            name, kIdleSeconds, f.percent, f.mainWakes, f.threads, f.allWakes);
                std::fflush(stdout);
                runs.push_back(f);
            }
            const auto median = [&](double Figures::*field) {
                std::vector<double> v;
                for (const Figures& f : runs)
                    v.push_back(f.*field);
                std::sort(v.begin(), v.end());
                return v[1];
            };
            const double percent = median(&Figures::percent);
            const double mainWakes = median(&Figures::mainWakes);
            const double allWakes = median(&Figures::allWakes);
            std::printf("idle program, %s, median: %6.3f %% of one core (goal: under %.1f %%), "
                        "wake-ups a second: main thread %.2f (goal: at most %.0f), all threads "
                        "%.2f (goal: at most %.0f)\n",
                        name, percent, kGoalPercent, mainWakes, kGoalMainWakes, allWakes,
                        kGoalAllWakes);
            // No wake-up in the span counts as one, and no time as a millisecond, so that the
            // ratios stay finite.
            const double least = 1.0 / kIdleSeconds;
            const double leastPercent = 0.1 / kIdleSeconds;
            const std::string what = std::string("idle, ") + name;
            ratios.AddTimes(what + ", share of a core", "goal 0.2 %",
                            std::max(percent, leastPercent), kGoalPercent);
            ratios.AddTimes(what + ", main wake-ups", "goal 2 a second", std::max(mainWakes, least),
                            kGoalMainWakes);
            ratios.AddTimes(what + ", all wake-ups", "goal 5 a second", std::max(allWakes, least),
                            kGoalAllWakes);
        }
    }
    ratios.Print();
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
