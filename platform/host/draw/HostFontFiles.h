// Font files and metrics shared by the user-interface fonts and the outline fonts: a face found
// through fontconfig and the em size that gives a cell height.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>

// fontconfig's default configuration is not safe to set up from two threads at once.
std::mutex& HostFontconfigLock();

// The file of the font fontconfig matches for the face, weight (600 and above: bold) and slant;
// empty when there is none.
std::string HostFindFontFile(const std::string& face, int weight, bool italic);
// The em size in pixels: height > 0 is a cell height (the Windows ascent plus descent when the
// font has them), height < 0 a character height. The ascent and descent in font units are given
// back.
double HostEmSize(FT_Face face, int height, double* unitsAscent, double* unitsDescent);
