// The running process, read from /proc.
#include "platform/host/kernel/HostProcess.h"

#include <unistd.h>

std::string HostRunningProgramPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, size_t(n));
}
