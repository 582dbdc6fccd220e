// Opening a document or web address with the desktop's program for it.
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "platform/host/Host.h"
#include "platform/host/kernel/HostFileNames.h"

extern char** environ;

bool HostOpenURL(const std::string& target) {
    if (target.empty()) return false;
    // Run directly, never through a shell: the target is one argument whatever it holds.
    // A document's path is program text; an address is ASCII, which the conversion keeps.
    std::string program = "xdg-open", system = HostSystemName(target);
    char* argv[] = {program.data(), system.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped off the user-interface thread, so a slow opener never blocks the program.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
