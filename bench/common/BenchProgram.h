// The real program for the benchmarks that run it: a headless 1024 x 768 screen, the built
// program folder beside the bench folder, and a scratch folder of its own for the user's
// preferences and documents (removed at the end), so that a run needs nobody at the screen and
// leaves nothing behind.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/app/OSIMain.h"
#include "platform/io/OSIFile.h"

namespace bench {

class ScratchProgram {
public:
    // name: the single-instance name and the scratch folder's stem.
    explicit ScratchProgram(const std::string& name)
        : folder(std::filesystem::temp_directory_path() /
                 ("qv_" + name + "_" + std::to_string(getpid()))) {
        namespace fs = std::filesystem;
        fs::create_directories(folder / "user");
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        OSISetUserResourceFolder((folder / "user").string());
        options.backend = HostBackendKind::kHeadless;
        options.width = 1024;
        options.height = 768;
        options.instanceName = name;
        const fs::path exe = fs::canonical("/proc/self/exe");
        options.programFolder = (exe.parent_path().parent_path() / "Quelvaris").string();
    }
    ~ScratchProgram() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchProgram(const ScratchProgram&) = delete;
    ScratchProgram& operator=(const ScratchProgram&) = delete;

    // A file in the scratch folder.
    std::string File(const std::string& name) const { return (folder / name).string(); }

    const std::filesystem::path folder;
    OSIStartOptions options;
};

} // namespace bench
