// The preferences reader over any bytes in PREF 128. What it loads keeps a renderer this run
// has; a file it reads without a fault must save, and what it saved must load back to the same
// values and save to the same bytes.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/prefs/Preferences.h"
#include "fuzz/FuzzSupport.h"
#include "platform/draw/OSIContext.h"
#include "platform/host/kernel/HostFileNames.h"
#include "platform/io/OSIFile.h"

namespace {
// Saving syncs its temporary file; on a memory file system that costs nothing, so the user
// folder goes there when there is one.
const std::string& PreferencesPath() {
    static const std::string path = [] {
        // The system's bytes of the folder, for the streams here.
        std::string folder = FuzzTemporaryFolder("/dev/shm", "qvfuzz-prefs-");
        if (!folder.empty())
            OSISetUserResourceFolder(HostProgramName(folder));
        else
            folder = HostSystemName(FuzzScratchFolder() + "/user");
        std::filesystem::create_directories(folder + "/PREF");
        return folder + "/PREF/R0128.RES";
    }();
    return path;
}

std::vector<char> Saved(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)FuzzScratchFolder(); // the program folder
    const std::string& path = PreferencesPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    gPreferences = Preferences();
    const OSIErr status = gPreferences.Load();
    if (gPreferences.EN3D < 0 || gPreferences.EN3D >= OSIContext::CountRenderers())
        __builtin_trap();
    if (status != kOSINoErr) return 0;
    if (gPreferences.Save() != kOSINoErr) __builtin_trap();
    const std::vector<char> first = Saved(path);
    const Preferences loaded = gPreferences;
    gPreferences = Preferences();
    if (gPreferences.Load() != kOSINoErr) __builtin_trap();
    if (std::memcmp(loaded.COLS, gPreferences.COLS, sizeof loaded.COLS) != 0) __builtin_trap();
    // A stored NaN never equals itself; it has to come back as a NaN.
    const bool sameSnap = loaded.SNAP == gPreferences.SNAP ||
                          (loaded.SNAP != loaded.SNAP && gPreferences.SNAP != gPreferences.SNAP);
    if (loaded.WALL != gPreferences.WALL || loaded.TICS != gPreferences.TICS || !sameSnap)
        __builtin_trap();
    if (gPreferences.Save() != kOSINoErr || Saved(path) != first) __builtin_trap();
    return 0;
}
