// Small movie files against the real program: the built program folder's `varnholt` started on
// a virtual X screen of 1280 x 800 (a fresh per-user folder each run) with the file as its
// argument. Three files, made here: a 49-byte GIF declaring an 8192 x 8192 screen over one
// 1 x 1 frame (it opens: peak memory goal under 700 MB), a QuickTime movie of 200 x 150 JPEG
// samples whose sample description says 8192 x 8192 (it is refused: goal under 200 MB), and a
// movie of three frames at a time scale of 2^31 - 1 units a second, 47 ns each (it plays: goal
// under 20 % of one core). Peak memory is VmHWM of /proc/<pid>/status, CPU time from
// /proc/<pid>/stat. Peers: ffmpeg decoding the same file (peak memory) and ffplay playing it on
// the same screen (share of a core). Median of three runs; ratios last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/common/BenchChild.h"

namespace {
namespace fs = std::filesystem;
using bench::CpuSeconds;
using bench::EndChild;
using bench::Settled;
using bench::Shell;
using bench::Spawn;
using bench::WaitFor;

constexpr int kScreenW = 1280, kScreenH = 800;
constexpr double kGifGoalMB = 700, kBombGoalMB = 200, kPlayGoalPercent = 20;
constexpr double kPlaySeconds = 5;

[[noreturn]] void Fail(const std::string& why) {
    bench::Fail("bench_media_memory", why);
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The payload offset of the first atom of that type, searched as bytes.
size_t FindAtom(const std::vector<uint8_t>& b, const char* tag) {
    const auto at = std::search(b.begin(), b.end(), tag, tag + 4);
    if (at == b.end()) Fail(std::string("no ") + tag + " atom in the movie");
    return size_t(at - b.begin()) + 4;
}

void PutBe16(std::vector<uint8_t>& b, size_t at, unsigned v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// The three files.
struct Files {
    fs::path gif, bomb, fast;
};

Files MakeFiles(const fs::path& dir) {
    Files f{dir / "screen8192.gif", dir / "stsd8192.mov", dir / "scale2e31.mov"};
    // GIF89a, an 8192 x 8192 screen with a colour table of four entries, a graphic control
    // block (a tenth of a second), one 1 x 1 frame at (0, 0) of colour 1: LZW codes clear, 1,
    // end at three bits each.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x20, 0x81, 0, 0};
    gif.insert(gif.end(), {0, 0, 0, 0xE0, 0x30, 0x10, 0, 0, 0, 0, 0, 0});
    gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    WriteFile(f.gif, gif);

    // Twenty 200 x 150 JPEG frames; then the sample description claims 8192 x 8192.
    const std::string made = dir / "made.mov";
    if (Shell("ffmpeg -v error -y -f lavfi -i testsrc=size=200x150:rate=10 -frames:v 20 "
              "-c:v mjpeg -q:v 4 -video_track_timescale 600 " +
              made) != 0)
        Fail("ffmpeg made no movie");
    std::vector<uint8_t> mov = ReadFile(made);
    const size_t stsd = FindAtom(mov, "stsd");
    PutBe16(mov, stsd + 8 + 32, 8192); // version and count, then the entry: width at 32
    PutBe16(mov, stsd + 8 + 34, 8192);
    WriteFile(f.bomb, mov);

    // Red, green and blue frames of 100 units at 1000 units a second; then the media header's
    // time scale becomes 2^31 - 1.
    if (Shell("ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=10:d=0.1 "
              "-f lavfi -i color=c=lime:s=160x120:r=10:d=0.1 "
              "-f lavfi -i color=c=blue:s=160x120:r=10:d=0.1 "
              "-filter_complex \"[0][1][2]concat=n=3:v=1\" -c:v mjpeg -q:v 2 "
              "-video_track_timescale 1000 " +
              made) != 0)
        Fail("ffmpeg made no movie");
    mov = ReadFile(made);
    const size_t mdhd = FindAtom(mov, "mdhd");
    mov[mdhd + 12] = 0x7F; // version 0: flags, two times, then the time scale
    mov[mdhd + 13] = mov[mdhd + 14] = mov[mdhd + 15] = 0xFF;
    WriteFile(f.fast, mov);
    fs::remove(made);
    return f;
}

// VmHWM of a running process, in MB.
double PeakMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// The virtual screen and a connection to read it.
class VirtualScreen {
public:
    VirtualScreen() : xvfb_("bench_media_memory", kScreenW, kScreenH), name(xvfb_.name) {
        display_ = XOpenDisplay(name.c_str());
        if (!display_) Fail("cannot open " + name);
    }
    ~VirtualScreen() { XCloseDisplay(display_); }
    // Pixels of the whole screen that are one of the three frame colours, the most of any one
    // (JPEG leaves them within a few steps of pure), and the colour at the centre.
    int MostOfOneFrameColour(uint32_t* centre = nullptr) const {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH,
                                  AllPlanes, ZPixmap);
        if (!image) return 0;
        int counts[3] = {};
        for (int y = 0; y < kScreenH; y += 2)
            for (int x = 0; x < kScreenW; x += 2) {
                const unsigned long p = XGetPixel(image, x, y);
                const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
                if (r > 200 && g < 60 && b < 60) ++counts[0];
                if (g > 200 && r < 60 && b < 60) ++counts[1];
                if (b > 200 && r < 60 && g < 60) ++counts[2];
            }
        if (centre) *centre = uint32_t(XGetPixel(image, kScreenW / 2, kScreenH / 2) & 0xFFFFFF);
        XDestroyImage(image);
        return *std::max_element(counts, counts + 3);
    }
    uint32_t Centre() const {
        uint32_t c = 0;
        MostOfOneFrameColour(&c);
        return c;
    }

private:
    bench::Xvfb xvfb_;

public:
    std::string name;

private:
    Display* display_ = nullptr;
};

// One start of the program with a file: a fresh per-user folder, nothing opened at start-up
// but the file.
class ProgramRun {
public:
    ProgramRun(const fs::path& program, const fs::path& scratch, const VirtualScreen& screen,
               const fs::path& file) {
        const fs::path home = scratch / ("run" + std::to_string(++runs_));
        const fs::path run = home / "run", config = home / "config";
        const fs::path prefs = config / "quelvaris/Resources/PREF/R0128.RES";
        fs::create_directories(run);
        fs::create_directories(prefs.parent_path());
        chmod(run.c_str(), 0700);
        // The preference record ONST = 0: no new document at start-up.
        const char record[] = "ONST\0\0\0\x04\0\0\0\0END \0\0\0\0";
        WriteFile(prefs, std::vector<uint8_t>(record, record + sizeof record - 1));
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("DISPLAY", screen.name.c_str(), 1);
        pid = Spawn({program.string(), file.string()});
        if (pid < 0) Fail("the program did not start");
        const fs::path socket = run / "quelvaris/QuelvarisPro.sock";
        if (!WaitFor([&] { return fs::exists(socket); }, 60)) Fail("the program made no socket");
    }
    ~ProgramRun() { EndChild(pid); }

    pid_t pid = -1;

private:
    static inline int runs_ = 0;
};

// Share of one core of a process over kPlaySeconds.
double CoreShare(pid_t pid) {
    const double cpu0 = CpuSeconds(pid);
    const auto wall0 = bench::Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kPlaySeconds));
    return 100.0 * (CpuSeconds(pid) - cpu0) / bench::Seconds(wall0);
}

// ffmpeg decoding every frame of the file: its peak memory in MB.
double FfmpegPeakMB(const fs::path& file) {
    const pid_t pid = Spawn({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "null", "-"});
    if (pid < 0) Fail("ffmpeg did not start");
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main() {
    const fs::path exe = fs::canonical("/proc/self/exe");
    const fs::path program = exe.parent_path().parent_path() / "Quelvaris" / "varnholt";
    if (!fs::exists(program)) Fail("no program at " + program.string());
    const fs::path scratch =
        fs::temp_directory_path() / ("qv_bench_media_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const Files files = MakeFiles(scratch);
    std::printf("files: %s %ju bytes, %s %ju bytes, %s %ju bytes\n", files.gif.filename().c_str(),
                uintmax_t(fs::file_size(files.gif)), files.bomb.filename().c_str(),
                uintmax_t(fs::file_size(files.bomb)), files.fast.filename().c_str(),
                uintmax_t(fs::file_size(files.fast)));
    {
        VirtualScreen screen;
        setenv("DISPLAY", screen.name.c_str(), 1);
        bench::Ratios ratios;

        // The GIF opens: its window's black picture at the centre of the screen, then quiet.
        const double gifMB = bench::Median3([&] {
            ProgramRun run(program, scratch, screen, files.gif);
            if (!WaitFor([&] { return screen.Centre() == 0 && Settled(run.pid); }, 120))
                Fail("the GIF's window did not open");
            const double mb = PeakMB(run.pid);
            std::printf("GIF, 8192 x 8192 screen, one 1 x 1 frame, opened: peak %7.1f MB\n", mb);
            return mb;
        });
        const double gifPeer = bench::Median3([&] {
            const double mb = FfmpegPeakMB(files.gif);
            std::printf("  ffmpeg decoding it:                              peak %7.1f MB\n", mb);
            return mb;
        });

        // The movie with the false description is refused: the program settles with no movie.
        const double bombMB = bench::Median3([&] {
            ProgramRun run(program, scratch, screen, files.bomb);
            if (!WaitFor([&] { return Settled(run.pid); }, 120)) Fail("the program did not settle");
            // A movie window would put its (black, nothing shown) picture at the centre.
            const char* what = screen.Centre() == 0 ? "opened " : "refused";
            const double mb = PeakMB(run.pid);
            std::printf("movie, 8192 x 8192 described over 200 x 150 samples, %s: peak "
                        "%7.1f MB\n",
                        what, mb);
            return mb;
        });
        const double bombPeer = bench::Median3([&] {
            const double mb = FfmpegPeakMB(files.bomb);
            std::printf("  ffmpeg decoding it:                              peak %7.1f MB\n", mb);
            return mb;
        });

        // The movie of 47 ns frames plays: its frames on the screen, then the share of a core.
        const auto playShare = [&](const std::function<pid_t()>& start, const char* who) {
            return bench::Median3([&] {
                const pid_t pid = start();
                if (!WaitFor([&] { return screen.MostOfOneFrameColour() > 1000; }, 120))
                    Fail(std::string(who) + " shows no frame of the movie");
                const double share = CoreShare(pid);
                std::printf("%s: %6.2f %% of one core over %.0f s\n", who, share, kPlaySeconds);
                return share;
            });
        };
        std::unique_ptr<ProgramRun> run;
        const double playPercent = playShare(
            [&] {
                run = std::make_unique<ProgramRun>(program, scratch, screen, files.fast);
                return run->pid;
            },
            "movie of time scale 2^31 - 1, playing");
        run.reset();
        pid_t peer = -1;
        const double playPeer = playShare(
            [&] {
                if (peer > 0) EndChild(peer);
                peer = Spawn({"ffplay", "-v", "error", "-loop", "0", "-an", files.fast.string()});
                if (peer < 0) Fail("ffplay did not start");
                return peer;
            },
            "  ffplay playing it");
        if (peer > 0) EndChild(peer);

        std::printf("\nGIF of an 8192 x 8192 screen, opened, median: peak %.1f MB (goal: under "
                    "%.0f MB)\n",
                    gifMB, kGifGoalMB);
        std::printf("movie described 8192 x 8192 over 200 x 150 samples, refused, median: peak "
                    "%.1f MB (goal: under %.0f MB)\n",
                    bombMB, kBombGoalMB);
        std::printf("movie of time scale 2^31 - 1, playing, median: %.2f %% of one core (goal: "
                    "under %.0f %%)\n",
                    playPercent, kPlayGoalPercent);
        ratios.AddTimes("GIF 8192^2 screen, peak memory", "ffmpeg decoding", gifMB, gifPeer);
        ratios.AddTimes("GIF 8192^2 screen, peak memory", "goal 700 MB", gifMB, kGifGoalMB);
        ratios.AddTimes("stsd 8192^2 movie refused, peak memory", "ffmpeg decoding", bombMB,
                        bombPeer);
        ratios.AddTimes("stsd 8192^2 movie refused, peak memory", "goal 200 MB", bombMB,
                        kBombGoalMB);
        ratios.AddTimes("2^31-1 time scale playing, share of a core", "ffplay playing", playPercent,
                        playPeer);
        ratios.AddTimes("2^31-1 time scale playing, share of a core", "goal 20 %", playPercent,
                        kPlayGoalPercent);
        ratios.Print();
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
