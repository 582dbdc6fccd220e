#include "fuzz/FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/io/OSIFile.h"

const std::string& FuzzScratchFolder() {
    static const std::string folder = [] {
        std::string tmpl = "/tmp/qvfuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        OSISetProgramFolder(tmpl + "/program");
        OSISetUserResourceFolder(tmpl + "/user");
        return tmpl;
    }();
    return folder;
}

std::string FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchFolder() + "/" + name;
    for (size_t i = FuzzScratchFolder().size() + 1; i < path.size(); ++i) {
        if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

// Leak-checker suppressions of every fuzz target: process-lifetime caches of system libraries
// (the fonts of the targets that build windows), not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
