// Opening a document or web address with the desktop's program for it.
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "platform/host/Host.h"

extern char** environ;

bool HostOpenURL(const std::string& target) {
    if (target.empty()) return false;
    // Run directly, never through a shell: the target is one argument whatever it holds.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped off the user-interface thread, so a slow opener never blocks the program.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
