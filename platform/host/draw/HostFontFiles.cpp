// Font files through fontconfig and the Windows cell metrics of a face.
#include "platform/host/draw/HostFontFiles.h"

#include <fontconfig/fontconfig.h>
#include FT_TRUETYPE_TABLES_H

std::mutex& HostFontconfigLock() {
    static std::mutex lock;
    return lock;
}

std::string HostFindFontFile(const std::string& face, int weight, bool italic) {
    std::lock_guard<std::mutex> guard(HostFontconfigLock());
    if (!FcInit()) return {};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    if (!pattern) return {};
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

// Cell height follows the Windows metrics of the font (winAscent + winDescent) when it has them,
// so a cell height of 13 gives 13 pixel rows from ascent to descent.
double HostEmSize(FT_Face face, int height, double* unitsAscent, double* unitsDescent) {
    *unitsAscent = face->ascender;
    *unitsDescent = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        *unitsAscent = os2->usWinAscent;
        *unitsDescent = os2->usWinDescent;
    }
    const double cellUnits = *unitsAscent + *unitsDescent;
    return height > 0 ? height * face->units_per_EM / cellUnits : double(-height);
}
