#include "fuzz/FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/host/kernel/HostFileNames.h"
#include "platform/io/OSIFile.h"

namespace {
// The folders this process made, removed with what they hold when it ends.
struct MadeFolders {
    std::vector<std::string> paths;
    ~MadeFolders() {
        for (const std::string& path : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};
} // namespace

std::string FuzzTemporaryFolder(const std::string& parent, const std::string& prefix) {
    static MadeFolders made;
    std::string folder = parent + "/" + prefix + "XXXXXX";
    if (!mkdtemp(folder.data())) return {};
    made.paths.push_back(folder);
    return folder;
}

const std::string& FuzzScratchFolder() {
    static const std::string folder = [] {
        const char* temporary = std::getenv("TMPDIR");
        const std::string made =
            FuzzTemporaryFolder(temporary && *temporary ? temporary : "/tmp", "qvfuzz-");
        if (made.empty()) std::abort();
        const std::string text = HostProgramName(made);
        OSISetProgramFolder(text + "/program");
        OSISetUserResourceFolder(text + "/user");
        return text;
    }();
    return folder;
}

std::string FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchFolder() + "/" + name;
    const std::string bytes = HostSystemName(path);
    for (size_t i = HostSystemName(FuzzScratchFolder()).size() + 1; i < bytes.size(); ++i) {
        if (bytes[i] == '/') ::mkdir(bytes.substr(0, i).c_str(), 0755);
    }
    FILE* f = std::fopen(bytes.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The program's file calls must reach what was written, or the target tests nothing.
    OSIFile check;
    if (check.SetPath(path) != kOSINoErr || check.Open(0) != kOSINoErr) std::abort();
    (void)check.Close();
    return path;
}

// Leak-checker suppressions of every fuzz target: process-lifetime caches of system libraries
// (the fonts of the targets that build windows), not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
