// Paths: the program and per-user resource folders, resource file names, path setters that
// refuse what would not fit, and the recursive folder walk.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/kernel/HostFile.h"
#include "platform/host/kernel/HostFolders.h"
#include "platform/io/OSIFile.h"

namespace {
// Kept without a closing slash because users of it add their own.
std::string gProgramFolder = ".";
std::string gUserResourceFolder;
// Separate from the string because an empty folder is a valid answer too; without the flag it
// would be worked out again on every call.
bool gUserResourceFolderSet = false;

std::string DefaultUserResourceFolder() {
    if (const std::string xdg = HostGetEnv("XDG_CONFIG_HOME"); !xdg.empty())
        return xdg + "/quelvaris/Resources";
    if (const std::string home = HostGetEnv("HOME"); !home.empty())
        return home + "/.config/quelvaris/Resources";
    return {};
}

// "TYPE/R0000.RES"; false for numbers outside 0..9999 and type bytes that cannot name a folder.
bool ResourceTail(OSIType type, int number, std::string* tail) {
    // The range keeps %04d at exactly four digits, so the longest result is 14 characters and its
    // terminator, well inside buf.
    if (number < 0 || number > 9999) return false;
    char chars[5];
    for (int i = 0; i < 4; ++i) {
        // Takes the highest byte first: 0x41424344 with number 7 gives "ABCD/R0007.RES".
        const auto c = char((type >> (24 - 8 * i)) & 0xFF);
        // A zero byte would end the %s text early, and a slash would add a folder level.
        if (c == 0 || c == '/' || c == '\\') return false;
        chars[i] = c;
    }
    chars[4] = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s/R%04d.RES", chars, number);
    *tail = buf;
    return true;
}

} // namespace

void OSISetProgramFolder(const std::string& folder) {
    gProgramFolder = folder;
    // Stopping at one character keeps the root "/" from becoming empty; "/opt/app//" becomes
    // "/opt/app".
    while (gProgramFolder.size() > 1 && gProgramFolder.back() == '/')
        gProgramFolder.pop_back();
}

const std::string& OSIProgramFolder() {
    return gProgramFolder;
}

void OSISetUserResourceFolder(const std::string& folder) {
    gUserResourceFolder = folder;
    gUserResourceFolderSet = true;
}

// The default is worked out at the first call and then kept, so later changes of the environment
// have no effect. The reference is to the global itself and shows any later
// OSISetUserResourceFolder.
const std::string& OSIUserResourceFolder() {
    if (!gUserResourceFolderSet) {
        gUserResourceFolder = DefaultUserResourceFolder();
        gUserResourceFolderSet = true;
    }
    return gUserResourceFolder;
}

// Clearing the path keeps a caller that ignores the error from going on with the file named
// before.
OSIErr OSIFileSpec::Refuse() {
    path_.Clear();
    return kOSIErrOpen;
}

OSIErr OSIFileSpec::SetPath(const OSIString& path) {
    path_ = path;
    return kOSINoErr;
}

OSIErr OSIFileSpec::SetPath(const std::string& path) {
    // Tested before the narrowing to int; a path of exactly kMax bytes is still accepted.
    if (path.size() > size_t(OSIString::kMax)) return Refuse();
    path_.SetBytes(path.data(), int(path.size()));
    return kOSINoErr;
}

void OSIFileSpec::GetName(OSIString* name) const {
    path_.SplitPath(nullptr, nullptr, name);
}

OSIErr OSIFileSpec::SetToProgramFolder() {
    return SetPath(gProgramFolder + "/");
}

OSIErr OSIFileSpec::AppendFolder(const OSIString& folder) {
    // The present path must already end in "/", as SetToProgramFolder leaves it. If the result is
    // too long, the whole path is cleared, not just the addition dropped.
    return SetPath(path_.Std() + folder.Std() + "/");
}

OSIErr OSIFileSpec::SetInSameFolder(const OSIFileSpec& other, const OSIString& name) {
    OSIString folder;
    other.path_.SplitPath(nullptr, &folder, nullptr);
    // The folder is a local copy, so other may be this same object. No separator is added between
    // the two parts.
    return SetPath(folder.Std() + name.Std());
}

OSIErr OSIFileSpec::Append(const OSIString& text) {
    return SetPath(path_.Std() + text.Std());
}

// A file in the user folder takes precedence over the program's own. The program path is returned
// without a look at the disk, so success does not mean that the resource exists.
OSIErr OSIFileSpec::SetToResource(OSIType type, int number) {
    std::string tail;
    if (!ResourceTail(type, number, &tail)) return Refuse();
    const std::string& user = OSIUserResourceFolder();
    if (!user.empty()) {
        const std::string userPath = user + "/" + tail;
        if (HostIsRegularFile(userPath)) return SetPath(userPath);
    }
    return SetPath(gProgramFolder + "/Resources/" + tail);
}

OSIErr OSIFileSpec::SetToUserResource(OSIType type, int number) {
    std::string tail;
    const std::string& user = OSIUserResourceFolder();
    if (user.empty() || !ResourceTail(type, number, &tail)) return Refuse();
    const std::string path = user + "/" + tail;
    // SetPath would refuse this as well, but only after the folders had been made.
    if (path.size() > size_t(OSIString::kMax)) return Refuse();
    if (!HostMakeFolders(path.substr(0, path.rfind('/')))) return Refuse();
    return SetPath(path);
}

namespace {
// The starting folder is depth 0, so files at depth 32 are still visited but no folder below them
// is entered.
constexpr int kMaxScanDepth = 32;

// Names sorted, so every walk of one folder meets its files in one order. A link to a folder
// is not followed: one link to a folder above would walk the same files again and again.
void ScanFolder(const std::string& folder, bool recursive, OSIScanCallback callback, void* data,
                int depth) {
    std::vector<HostFolderEntry> entries;
    // A folder that cannot be listed is passed over and the walk goes on; OSIScanFolder still
    // returns kOSINoErr.
    if (!HostListFolder(folder, &entries)) return;
    std::sort(entries.begin(), entries.end(),
              [](const HostFolderEntry& a, const HostFolderEntry& b) { return a.name < b.name; });
    for (const HostFolderEntry& e : entries) {
        const std::string path = folder + e.name;
        const int kind = HostPathKind(path);
        if (kind == 0) continue;
        if (kind == 2) {
            if (recursive && !e.link && depth < kMaxScanDepth)
                ScanFolder(path + "/", recursive, callback, data, depth + 1);
            // Folders never reach the callback, including those not entered.
            continue;
        }
        // Lives for one callback only, so the callback must not keep its address.
        OSIFile file;
        if (file.SetPath(path) != kOSINoErr) continue; // too long to name
        callback(file, data);
    }
}
} // namespace

[[nodiscard]] OSIErr OSIScanFolder(const OSIFileSpec& folder, bool recursive,
                                   OSIScanCallback callback, void* data) {
    std::string path = folder.PathStd();
    if (path.empty()) return kOSINoErr;
    // ScanFolder joins folder and entry name directly and relies on this slash.
    if (path.back() != '/') path += '/';
    ScanFolder(path, recursive, callback, data, 0);
    return kOSINoErr;
}
