// The running process, read from /proc and the scheduler.
#include "platform/host/kernel/HostProcess.h"

#include <sched.h>
#include <unistd.h>

#include "platform/host/kernel/HostFileNames.h"

std::string HostRunningProgramPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length it returned bounds the name.
    return HostProgramName(std::string_view(path, size_t(n)));
}

int HostUsableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    // Reached when the affinity mask cannot be read, for instance because the system's mask is
    // larger than cpu_set_t.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}
