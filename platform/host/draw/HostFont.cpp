/*
 * Opens a matched font file with FreeType, renders the 256 Windows-1252 bytes to coverage bitmaps
 * and closes FreeType again. Drawing and measuring afterwards use only the stored glyphs.
 */
#include "platform/host/draw/HostFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "platform/host/draw/HostFontFiles.h"
#include "platform/host/kernel/HostCodePage.h"

HostFont::~HostFont() = default;

std::unique_ptr<HostFont> HostFont::Create(const std::string& face, int height, int weight) {
    if (height == 0) return nullptr;
    const std::string path = HostFindFontFile(face, weight, false);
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
    double unitsAscent = 0.0, unitsDescent = 0.0;
    const double em = HostEmSize(ft, height, &unitsAscent, &unitsDescent);
    const double scale = em / ft->units_per_EM;
    font->ascent_ = int(std::lround(unitsAscent * scale));
    // For a cell height the descent is the remainder, so rounding cannot change the sum: height 13
    // with an ascent of 10.4 gives 10 and 3.
    font->descent_ = height > 0 ? height - font->ascent_ : int(std::lround(unitsDescent * scale));
    // At 72 dpi a point is a pixel, so the em goes in as 26.6 pixels.
    FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
    for (int b = 0; b < 256; ++b) {
        const uint32_t cp = OSICp1252CodePoint(uint8_t(b));
        // Skipped bytes keep an empty glyph with zero advance.
        if (cp < 0x20) continue;
        const FT_UInt index = FT_Get_Char_Index(ft, cp);
        if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL)) continue;
        if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL)) continue;
        const FT_GlyphSlot g = ft->glyph;
        Glyph& out = font->glyphs_[b];
        // Rounds 26.6 to whole pixels: 7.5 is 480, and (480 + 32) >> 6 is 8.
        out.advance = int((g->advance.x + 32) >> 6);
        out.left = g->bitmap_left;
        out.top = g->bitmap_top;
        out.width = int(g->bitmap.width);
        out.rows = int(g->bitmap.rows);
        out.coverage.resize(size_t(out.width) * size_t(out.rows));
        // FreeType's rows are pitch bytes apart, which may exceed the width, so they are packed
        // row by row.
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
