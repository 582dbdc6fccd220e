// Paths: the program and per-user resource folders, resource file names, path setters that
// refuse what would not fit, and the recursive folder walk.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/OSIFile.h"

namespace {
std::string gProgramFolder = ".";
std::string gUserResourceFolder;
bool gUserResourceFolderSet = false;

std::string DefaultUserResourceFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/quelvaris/Resources";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/quelvaris/Resources";
    return {};
}

bool MakeFolders(const std::string& path) {
    std::string partial;
    size_t i = 0;
    while (i <= path.size()) {
        const size_t next = path.find('/', i);
        const size_t end = next == std::string::npos ? path.size() : next;
        partial = path.substr(0, end);
        if (!partial.empty()) {
            struct stat st {};
            if (::stat(partial.c_str(), &st) != 0 && ::mkdir(partial.c_str(), 0755) != 0 &&
                errno != EEXIST)
                return false;
        }
        if (next == std::string::npos) break;
        i = next + 1;
    }
    return true;
}

// "TYPE/R0000.RES"; false for numbers outside 0..9999 and type bytes that cannot name a folder.
bool ResourceTail(OSIType type, int number, std::string* tail) {
    if (number < 0 || number > 9999) return false;
    char chars[5];
    for (int i = 0; i < 4; ++i) {
        const auto c = char((type >> (24 - 8 * i)) & 0xFF);
        if (c == 0 || c == '/' || c == '\\') return false;
        chars[i] = c;
    }
    chars[4] = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s/R%04d.RES", chars, number);
    *tail = buf;
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

void OSISetProgramFolder(const std::string& folder) {
    gProgramFolder = folder;
    while (gProgramFolder.size() > 1 && gProgramFolder.back() == '/') gProgramFolder.pop_back();
}

const std::string& OSIProgramFolder() { return gProgramFolder; }

void OSISetUserResourceFolder(const std::string& folder) {
    gUserResourceFolder = folder;
    gUserResourceFolderSet = true;
}

const std::string& OSIUserResourceFolder() {
    if (!gUserResourceFolderSet) {
        gUserResourceFolder = DefaultUserResourceFolder();
        gUserResourceFolderSet = true;
    }
    return gUserResourceFolder;
}

OSIErr OSIFileSpec::Refuse() {
    path_.Clear();
    return kOSIErrOpen;
}

OSIErr OSIFileSpec::SetPath(const OSIString& path) {
    path_ = path;
    return kOSINoErr;
}

OSIErr OSIFileSpec::SetPath(const std::string& path) {
    if (path.size() > size_t(OSIString::kMax)) return Refuse();
    path_.SetBytes(path.data(), int(path.size()));
    return kOSINoErr;
}

void OSIFileSpec::GetName(OSIString* name) const { path_.SplitPath(nullptr, nullptr, name); }

OSIErr OSIFileSpec::SetToProgramFolder() { return SetPath(gProgramFolder + "/"); }

OSIErr OSIFileSpec::AppendFolder(const OSIString& folder) {
    return SetPath(path_.Std() + folder.Std() + "/");
}

OSIErr OSIFileSpec::SetInSameFolder(const OSIFileSpec& other, const OSIString& name) {
    OSIString folder;
    other.path_.SplitPath(nullptr, &folder, nullptr);
    return SetPath(folder.Std() + name.Std());
}

OSIErr OSIFileSpec::Append(const OSIString& text) { return SetPath(path_.Std() + text.Std()); }

OSIErr OSIFileSpec::SetToResource(OSIType type, int number) {
    std::string tail;
    if (!ResourceTail(type, number, &tail)) return Refuse();
    const std::string& user = OSIUserResourceFolder();
    if (!user.empty()) {
        const std::string userPath = user + "/" + tail;
        if (IsRegularFile(userPath)) return SetPath(userPath);
    }
    return SetPath(gProgramFolder + "/Resources/" + tail);
}

OSIErr OSIFileSpec::SetToUserResource(OSIType type, int number) {
    std::string tail;
    const std::string& user = OSIUserResourceFolder();
    if (user.empty() || !ResourceTail(type, number, &tail)) return Refuse();
    const std::string path = user + "/" + tail;
    if (path.size() > size_t(OSIString::kMax)) return Refuse();
    if (!MakeFolders(path.substr(0, path.rfind('/')))) return Refuse();
    return SetPath(path);
}

namespace {
constexpr int kMaxScanDepth = 32;  // guards against folder loops made by links

void ScanFolder(const std::string& folder, bool recursive, OSIScanCallback callback, void* data,
                int depth) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (recursive && depth < kMaxScanDepth)
                ScanFolder(path + "/", recursive, callback, data, depth + 1);
            continue;
        }
        OSIFile file;
        if (file.SetPath(path) != kOSINoErr) continue;  // too long to name
        callback(file, data);
    }
}
}  // namespace

[[nodiscard]] OSIErr OSIScanFolder(const OSIFileSpec& folder, bool recursive,
                                   OSIScanCallback callback, void* data) {
    std::string path = folder.PathStd();
    if (path.empty()) return kOSINoErr;
    if (path.back() != '/') path += '/';
    ScanFolder(path, recursive, callback, data, 0);
    return kOSINoErr;
}
