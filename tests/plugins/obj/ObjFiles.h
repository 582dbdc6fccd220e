// Shared by the OBJ plug-in tests: exports and imports through the program folder's pelvor and
// wumbric, file texts, and what assimp's command-line tool says of a file.
#pragma once
#include <string>
#include <vector>

#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace objtest {

inline std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The host's list exported to path; the plug-in's result.
inline int32_t Export(PlugInTestHost* host, const std::string& path) {
    host->MakeCurrent();
    PIFile file = PlugInFile(path);
    PIExport3DParams block{PlugInTestHost::Callback, &file, host->First()};
    return ProgramPlugIn("pelvor")(kPISelectorExport3D, int32_t(sizeof block), &block);
}

// path imported into the host's nodes (the old ones freed first); the plug-in's result.
inline int32_t Import(PlugInTestHost* host, const std::string& path) {
    host->MakeCurrent();
    host->FreeNodes();
    PIFile file = PlugInFile(path);
    PIImport3DParams block{PlugInTestHost::Callback, &file};
    return ProgramPlugIn("wumbric")(kPISelectorImport3D, int32_t(sizeof block), &block);
}

// What `assimp info` reports of a file: its exit status, meshes and faces (-1 when missing).
struct AssimpInfo {
    int status = -1;
    int meshes = -1;
    int faces = -1;
    std::string output;
};

inline AssimpInfo AssimpInfoOf(const std::string& path) {
    AssimpInfo info;
    info.output = RunProgram({"assimp", "info", SystemPath(path)}, &info.status, ErrorOutput::kWithOutput);
    auto field = [&](const std::string& name) {
        const size_t at = info.output.find("\n" + name + ":");
        return at == std::string::npos ? -1 : std::atoi(info.output.c_str() + at + name.size() + 2);
    };
    info.meshes = field("Meshes");
    info.faces = field("Faces");
    return info;
}

} // namespace objtest
