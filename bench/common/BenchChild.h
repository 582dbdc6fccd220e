// Programs that a benchmark runs as child processes: starting one with its output silenced,
// ending it, waiting for a condition, its CPU time read from /proc, and a virtual X screen of
// its own (Xvfb picks a free display and names it).
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"

extern char** environ;

namespace bench {

[[noreturn]] inline void Fail(const char* bench, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", bench, why.c_str());
    std::exit(1);
}

// Starts args[0] (looked up on PATH) with stdout and stderr on /dev/null and, when fd3 is given,
// that descriptor as its descriptor 3; -1 when it cannot start.
inline pid_t Spawn(const std::vector<std::string>& args, int fd3 = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs a command line through the shell and waits for it; its exit status.
inline int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends a child and returns its peak resident memory in MB (from the kernel's accounting).
inline double EndChild(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    for (int i = 0; i < 100; ++i) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) return usage.ru_maxrss / 1024.0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Waits for a condition, checked every 50 ms, for at most `seconds`.
inline bool WaitFor(const std::function<bool()>& condition, double seconds) {
    const auto start = Clock::now();
    while (!condition()) {
        if (Seconds(start) > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The fields of /proc/<path>/stat after the command's closing bracket (field 3, the state,
// first); empty when the process or thread is gone.
inline std::vector<std::string> StatFields(const std::string& path) {
    std::ifstream in("/proc/" + path + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t close = stat.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::string field;
    for (char c : stat.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

// User and system CPU time of a running process (every thread), in seconds.
inline double CpuSeconds(pid_t pid) {
    const std::vector<std::string> fields = StatFields(std::to_string(pid));
    if (fields.size() < 13) return -1;
    // utime and stime are fields 14 and 15.
    return double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// True once the process's CPU time has stood still for half a second.
inline bool Settled(pid_t pid) {
    const double before = CpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return CpuSeconds(pid) == before;
}

// Xvfb on a display it chooses (-displayfd), ended with the object.
class Xvfb {
public:
    Xvfb(const char* bench, int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) Fail(bench, "no pipe");
        pid_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0",
                      std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                      "tcp"},
                     fds[1]);
        close(fds[1]);
        if (pid_ < 0) Fail(bench, "Xvfb did not start");
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) Fail(bench, "Xvfb gave no display");
        name = ":" + number;
    }
    ~Xvfb() { EndChild(pid_); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    std::string name;

private:
    pid_t pid_ = -1;
};

} // namespace bench
