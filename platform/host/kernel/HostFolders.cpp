// Folder listing, path kinds and the home folder through POSIX.
#include "platform/host/kernel/HostFolders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/host/kernel/HostFileNames.h"

namespace {
// Uses stat, which follows symbolic links, so a link counts as what it names; a dangling link,
// like any other stat failure, gives 0. The path must already be in the system's bytes.
int SystemPathKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 2 : 1;
}
} // namespace

bool HostListFolder(const std::string& programPath, std::vector<HostFolderEntry>* out) {
    out->clear();
    // An empty path lists the root: opendir gets "/", and the entry paths built below as "" + "/"
    // + name still come out right.
    const std::string path = HostSystemName(programPath);
    // Closed also when an entry cannot be stored (an allocation that throws).
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.empty() ? "/" : path.c_str()),
                                            ::closedir);
    if (!dir) return false;
    while (dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        HostFolderEntry entry;
        entry.name = HostProgramName(name);
        // Asked with the system's own bytes, not the converted entry.name. stat follows a link and
        // lstat below does not, so a dangling link gets folder false and link true.
        entry.folder = SystemPathKind(path + "/" + name) == 2;
        struct stat st {};
        entry.link = ::lstat((path + "/" + name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        out->push_back(std::move(entry));
    }
    return true;
}

int HostPathKind(const std::string& path) {
    return SystemPathKind(HostSystemName(path));
}

std::string HostHomeFolder() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    // Stops at one character so that "/" itself survives.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home.empty() ? "/" : HostProgramName(home);
}

std::string HostGetEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? HostProgramName(value) : std::string();
}

std::string HostCurrentFolder() {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        // Only ERANGE, a buffer too small, is worth another try; the buffer doubles from 4096
        // bytes, and the last try has 2 MiB.
        if (errno != ERANGE || buf.size() > (size_t(1) << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    return HostProgramName(buf.data());
}

// Cuts the path at each '/' in turn: "/a/b" gives "", which is skipped, then "/a" and "/a/b", so a
// parent exists before its child is made.
bool HostMakeFolders(const std::string& programPath) {
    const std::string path = HostSystemName(programPath);
    size_t i = 0;
    while (i <= path.size()) {
        const size_t next = path.find('/', i);
        const size_t end = next == std::string::npos ? path.size() : next;
        const std::string partial = path.substr(0, end);
        if (!partial.empty()) {
            struct stat st {};
            // EEXIST is no failure: another process may have made the folder between stat and
            // mkdir.
            if (::stat(partial.c_str(), &st) != 0 && ::mkdir(partial.c_str(), 0755) != 0 &&
                errno != EEXIST)
                return false;
        }
        if (next == std::string::npos) break;
        i = next + 1;
    }
    return true;
}
