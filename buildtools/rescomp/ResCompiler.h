// Compiles the whole resources/ tree into a Resources/ folder of the program.
#pragma once
#include <string>

#include "buildtools/rescomp/ResText.h"

namespace rescomp {
// Compiles one source file of the given type.
Bytes CompileFile(const std::string& type, const std::string& path);
// Decompiles one resource file of the given type to its source text.
std::string DecompileFile(const std::string& type, const std::string& path);
// Every resources/<TYPE>/<number>.<ext> to out/<TYPE>/R<number>.RES; returns the count.
int BuildAll(const std::string& sourceDir, const std::string& outDir);
}  // namespace rescomp
