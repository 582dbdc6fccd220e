// The language list ("Resources": a count byte, then one counted name per language) and the
// picture index ("PICT/ResInfo.inf": an int32 count, then per picture its int32 id and counted
// name), both big-endian.
//   Languages.txt: one language name a line, language 0 first
//   picture index text: picture <id> "name"   (one line per picture)
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "buildtools/rescomp/ResText.h"

namespace rescomp {
Bytes CompileLanguages(const std::string& source);
std::string DecompileLanguages(const Bytes& bytes); // throws ResError on damaged input

using PictureEntry = std::pair<int32_t, std::string>; // id, name (Windows-1252 bytes)
Bytes WritePictureIndex(const std::vector<PictureEntry>& pictures);
Bytes CompilePictureIndex(const std::string& source);
std::string DecompilePictureIndex(const Bytes& bytes); // throws ResError on damaged input
} // namespace rescomp
