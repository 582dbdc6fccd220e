// TrueType glyph outlines through FreeType, and the families of the installed TrueType fonts
// (glyf outlines; fonts with cubic outlines are not listed) from fontconfig. Bold and italic are
// synthesised when the family has no such face.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A glyph's contours: each contour starts on an on-curve point and closes back to it; between
// two off-curve points lies the implied on-curve midpoint. Coordinates are 16.16 fixed-point
// pixels, y up, origin at the pen position on the base line.
struct HostGlyphContours {
    std::vector<int32_t> contourEnds; // index of each contour's last point
    std::vector<uint8_t> onCurve;     // 1 on the curve, 0 a quadratic control point
    std::vector<int32_t> x, y;
};

// Every family name of the installed TrueType fonts, UTF-8, each once.
std::vector<std::string> HostTrueTypeFamilies();

class HostOutlineFont {
public:
    // The family at a cell height in pixels; null when no TrueType file matches it.
    static std::unique_ptr<HostOutlineFont> Create(const std::string& family, int cellHeight,
                                                   bool bold, bool italic);
    ~HostOutlineFont();
    HostOutlineFont(const HostOutlineFont&) = delete;
    HostOutlineFont& operator=(const HostOutlineFont&) = delete;

    // False when the font has no glyph for the code point or its outline is not quadratic.
    bool Glyph(uint32_t codePoint, HostGlyphContours* out) const;
    // The pen advance of the code point's glyph, in pixels.
    double Advance(uint32_t codePoint) const;

private:
    struct Face;
    explicit HostOutlineFont(std::unique_ptr<Face> face);
    std::unique_ptr<Face> face_;
};
