#include "platform/host/draw/HostFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <mutex>

#include "platform/types/OSICodePage.h"

namespace {
std::string FindFontFile(const std::string& face, int weight) {
    static std::mutex lock; // fontconfig's default config is not thread-safe to set up
    std::lock_guard<std::mutex> guard(lock);
    if (!FcInit()) return {};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    if (!pattern) return {};
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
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

// Unicode code point of a Windows-1252 byte; 0 for the undefined ones.
uint32_t CodePointOf(uint8_t byte) {
    const std::string utf8 = OSICp1252ToUtf8(byte);
    if (utf8.empty()) return 0;
    const auto c0 = uint8_t(utf8[0]);
    if (c0 < 0x80) return c0;
    if ((c0 & 0xE0) == 0xC0) return ((c0 & 0x1F) << 6) | (uint8_t(utf8[1]) & 0x3F);
    return ((c0 & 0x0F) << 12) | ((uint8_t(utf8[1]) & 0x3F) << 6) | (uint8_t(utf8[2]) & 0x3F);
}
} // namespace

HostFont::~HostFont() = default;

std::unique_ptr<HostFont> HostFont::Create(const std::string& face, int height, int weight) {
    if (height == 0) return nullptr;
    const std::string path = FindFontFile(face, weight);
    if (path.empty()) return nullptr;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) return nullptr;
    FT_Face ft = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &ft)) {
        FT_Done_FreeType(lib);
        return nullptr;
    }
    std::unique_ptr<HostFont> font(new HostFont);
    font->path_ = path;
    // Cell height follows the Windows metrics of the font (winAscent + winDescent) when it
    // has them, so a cell height of 13 gives 13 pixel rows from ascent to descent.
    double unitsAscent = ft->ascender, unitsDescent = -ft->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        unitsAscent = os2->usWinAscent;
        unitsDescent = os2->usWinDescent;
    }
    const double cellUnits = unitsAscent + unitsDescent;
    const double em = height > 0 ? height * ft->units_per_EM / cellUnits : double(-height);
    const double scale = em / ft->units_per_EM;
    font->ascent_ = int(std::lround(unitsAscent * scale));
    font->descent_ = height > 0 ? height - font->ascent_ : int(std::lround(unitsDescent * scale));
    FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
    for (int b = 0; b < 256; ++b) {
        const uint32_t cp = CodePointOf(uint8_t(b));
        if (cp < 0x20) continue;
        const FT_UInt index = FT_Get_Char_Index(ft, cp);
        if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL)) continue;
        if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL)) continue;
        const FT_GlyphSlot g = ft->glyph;
        Glyph& out = font->glyphs_[b];
        out.advance = int((g->advance.x + 32) >> 6);
        out.left = g->bitmap_left;
        out.top = g->bitmap_top;
        out.width = int(g->bitmap.width);
        out.rows = int(g->bitmap.rows);
        out.coverage.resize(size_t(out.width) * size_t(out.rows));
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.width; ++x)
                out.coverage[size_t(y * out.width + x)] = g->bitmap.buffer[y * g->bitmap.pitch + x];
    }
    FT_Done_Face(ft);
    FT_Done_FreeType(lib);
    return font;
}

int HostFont::TextWidth(const uint8_t* text, int length) const {
    int w = 0;
    for (int i = 0; i < length; ++i)
        w += glyphs_[text[i]].advance;
    return w;
}
