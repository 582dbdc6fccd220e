// Thread priorities as Linux offers them: a per-thread nice value relative to the process.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/Host.h"

void HostSetThreadPriority(int level) {
    // Levels 0..4 step the nice value by 2 around the process's own; others count as normal.
    if (level < 0 || level > 4) level = 2;
    const pid_t tid = pid_t(syscall(SYS_gettid));
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    // Raising above the process needs privileges; without them the thread stays at normal.
    setpriority(PRIO_PROCESS, id_t(tid), base + (2 - level) * 2);
}
