/*
 * Maps each resource type to a source extension and a pair of converters, and uses that table both
 * for single files and for a build of the whole tree. A build walks the table, turns each matching
 * source file into R<number>.RES under a folder of the same type, and gathers the pictures' ids
 * and file names as it goes. Only when the walk is over can it sort and write the picture index,
 * then the language list. A bad source raises ResError, which stops the build and leaves the
 * outputs already written in place.
 */
#include "buildtools/rescomp/ResCompiler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "buildtools/rescomp/ResInfo.h"
#include "buildtools/rescomp/ResPict.h"
#include "buildtools/rescomp/ResStrn.h"
#include "buildtools/rescomp/ResWind.h"

namespace fs = std::filesystem;

namespace rescomp {

namespace {
// The type doubles as the folder name under both trees, so a new row with its two converters also
// adds that type to BuildAll.
struct Format {
    const char* type;
    const char* extension;
    Bytes (*compile)(const std::string& path);
    std::string (*decompile)(const Bytes& bytes);
};

Bytes CompileStrnFile(const std::string& path) { return CompileStrn(ReadWholeFile(path)); }
Bytes CompileWindFile(const std::string& path) { return CompileWind(ReadWholeFile(path)); }

Bytes CompilePictFile(const std::string& path) {
    const std::string data = ReadWholeFile(path);
    return CompilePict(Bytes(data.begin(), data.end()));
}

std::string DecompilePictBytes(const Bytes& bytes) {
    const Bytes png = DecompilePict(bytes);
    return std::string(png.begin(), png.end());
}

const Format kFormats[] = {
    {"STRN", ".txt", CompileStrnFile, DecompileStrn},
    {"PICT", ".png", CompilePictFile, DecompilePictBytes},
    {"WIND", ".txt", CompileWindFile, DecompileWind},
};

const Format& FindFormat(const std::string& type) {
    for (const Format& f : kFormats)
        if (type == f.type) return f;
    throw ResError("unknown resource type " + type);
}

// At most four digits keep std::stoi from overflowing and the result within 0 to 9999, which fits
// R%04d: 7.txt gives 7 and then R0007.RES.
int NumberFromName(const fs::path& p) {
    const std::string stem = p.stem().string();
    if (stem.empty() || stem.size() > 4 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw ResError(p.string() + ": source files are named by their resource number");
    return std::stoi(stem);
}
}  // namespace

Bytes CompileFile(const std::string& type, const std::string& path) {
    try {
        // The two pseudo types have no row in kFormats, so they must be tested before FindFormat,
        // which throws on them.
        if (type == kLanguagesType) return CompileLanguages(ReadWholeFile(path));
        if (type == kPictureIndexType) return CompilePictureIndex(ReadWholeFile(path));
        return FindFormat(type).compile(path);
    } catch (const ResError& e) {
        throw ResError(path + ": " + e.what());
    }
}

std::string DecompileFile(const std::string& type, const std::string& path) {
    const std::string data = ReadWholeFile(path);
    const Bytes bytes(data.begin(), data.end());
    if (type == kLanguagesType) return DecompileLanguages(bytes);
    if (type == kPictureIndexType) return DecompilePictureIndex(bytes);
    return FindFormat(type).decompile(bytes);
}

int BuildAll(const std::string& sourceDir, const std::string& outDir) {
    int count = 0;
    std::vector<PictureEntry> pictures;
    for (const Format& f : kFormats) {
        const fs::path src = fs::path(sourceDir) / f.type;
        if (!fs::is_directory(src)) continue;
        const fs::path dst = fs::path(outDir) / f.type;
        fs::create_directories(dst);
        for (const auto& entry : fs::directory_iterator(src)) {
            if (!entry.is_regular_file() || entry.path().extension() != f.extension) continue;
            const int number = NumberFromName(entry.path());
            char name[16];
            std::snprintf(name, sizeof name, "R%04d.RES", number);
            WriteWholeFile((dst / name).string(), CompileFile(f.type, entry.path().string()));
            if (std::string(f.type) == "PICT")
                pictures.emplace_back(number, entry.path().filename().string());
            ++count;
        }
    }
    // The picture index, in id order, and the language list.
    std::sort(pictures.begin(), pictures.end());
    // The index is written even when there is no PICT source folder, so its output folder may not
    // exist yet.
    fs::create_directories(fs::path(outDir) / "PICT");
    WriteWholeFile((fs::path(outDir) / "PICT" / kPictureIndexName).string(),
                   WritePictureIndex(pictures));
    const fs::path languages = fs::path(sourceDir) / kLanguagesSource;
    // Without a language source the list is one zero byte, a count of 0; the braces matter, since
    // Bytes(0) would give an empty file.
    WriteWholeFile((fs::path(outDir) / kLanguagesName).string(),
                   fs::exists(languages) ? CompileFile(kLanguagesType, languages.string())
                                         : Bytes{0});
    return count;
}

}  // namespace rescomp
