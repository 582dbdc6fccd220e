// Folder listing, path kinds and the home folder through POSIX.
#include "platform/host/HostFolders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

// An entry's kind comes from HostPathKind, so a link to a folder counts as a folder. Entries keep
// the order readdir gives, unsorted. *out is emptied first, so it is empty when the folder cannot
// be opened.
bool HostListFolder(const std::string& path, std::vector<HostFolderEntry>* out) {
    out->clear();
    DIR* dir = ::opendir(path.empty() ? "/" : path.c_str());
    if (!dir) return false;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        HostFolderEntry entry;
        entry.name = name;
        entry.folder = HostPathKind(path + "/" + name) == 2;
        out->push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

// stat follows links, so a dangling link gives 0 just like a missing path.
int HostPathKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

std::string HostHomeFolder() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    // Trailing slashes go but a lone "/" stays: "/home/a//" becomes "/home/a".
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home.empty() ? "/" : home;
}
