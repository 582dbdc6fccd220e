// Compiles the whole resources/ tree into a Resources/ folder of the program.
#pragma once
#include <string>

#include "buildtools/rescomp/ResText.h"

namespace rescomp {
// Pseudo types of compile and decompile: the language list and the picture index.
inline constexpr const char* kLanguagesType = "LANG";
inline constexpr const char* kPictureIndexType = "INFO";
inline constexpr const char* kLanguagesSource = "Languages.txt";
inline constexpr const char* kLanguagesName = "Resources";
inline constexpr const char* kPictureIndexName = "ResInfo.inf";

// Compiles one source file of the given type.
Bytes CompileFile(const std::string& type, const std::string& path);
// Decompiles one resource file of the given type to its source text.
std::string DecompileFile(const std::string& type, const std::string& path);
// Every resources/<TYPE>/<number>.<ext> to out/<TYPE>/R<number>.RES, then out/PICT/ResInfo.inf
// (id and source file name of every picture) and the language list out/Resources from
// resources/Languages.txt; returns the count of resources.
int BuildAll(const std::string& sourceDir, const std::string& outDir);
}  // namespace rescomp
