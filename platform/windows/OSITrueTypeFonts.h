// TrueType outline fonts for the text features: the installed families (Windows-1252 names) and
// a font opened at a cell height, giving glyph contours and character widths.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/draw/HostOutlineFont.h"

// Contours in 16.16 fixed-point pixels, each starting on the curve (see HostGlyphContours).
using OSIGlyphContours = HostGlyphContours;

// The family names that Windows-1252 can spell, in the order the system gives them.
std::vector<std::string> OSIEnumTrueTypeFamilies();

class OSITrueTypeFont {
public:
    // The family (a Windows-1252 name) at a cell height; weight 600 and above is bold. Null when
    // the family cannot be opened.
    static std::unique_ptr<OSITrueTypeFont> Create(const std::string& family, int cellHeight,
                                                   int weight, bool italic);
    ~OSITrueTypeFont();

    // The outline of a Windows-1252 character; false for a code the font cannot outline.
    bool GetGlyphOutline(uint32_t code, OSIGlyphContours* out) const;
    // The summed advances of the text's characters, in pixels.
    double GetTextWidth(const uint8_t* text, int length) const;

private:
    explicit OSITrueTypeFont(std::unique_ptr<HostOutlineFont> font);
    std::unique_ptr<HostOutlineFont> font_;
};

// A 16.16 fixed-point number: the signed 16-bit integer part plus the unsigned fraction / 65536.
inline double OSIFixedToDouble(int32_t v) {
    return double(int16_t(uint32_t(v) >> 16)) + double(uint32_t(v) & 0xFFFFu) * (1.0 / 65536.0);
}
