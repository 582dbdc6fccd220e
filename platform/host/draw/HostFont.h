// User-interface fonts through FreeType, found with fontconfig. Text is Windows-1252 bytes;
// glyphs of all 256 bytes are rendered once, as 8-bit coverage, when the font is made.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HostFont {
public:
    // height > 0: cell height (ascent + descent) in pixels; height < 0: character height (em).
    // Null when no font file can be found or read.
    static std::unique_ptr<HostFont> Create(const std::string& face, int height, int weight);
    ~HostFont();

    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int CellHeight() const { return ascent_ + descent_; }
    // Width of the text in pixels (sum of advances).
    int TextWidth(const uint8_t* text, int length) const;

    struct Glyph {
        int advance = 0;
        int left = 0; // bitmap offset from the pen position
        int top = 0;  // bitmap top above the baseline
        int width = 0;
        int rows = 0;
        std::vector<uint8_t> coverage; // width x rows
    };
    const Glyph& GetGlyph(uint8_t byte) const { return glyphs_[byte]; }
    const std::string& FilePath() const { return path_; }

private:
    HostFont() = default;
    int ascent_ = 0;
    int descent_ = 0;
    std::string path_;
    Glyph glyphs_[256];
};
