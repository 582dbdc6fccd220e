// TrueType glyph outlines for the text features: the program-wide list of installed TrueType
// families, sorted by name; a family opened at the fixed height of 50 with optional bold (style
// bit value 2) and italic (4); and glyph outlines of on- and off-curve points in the units of
// that 50-pixel font, y up, origin at the character's origin on the base line.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types/OSITypes.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSIVector.h"

class OSITrueTypeFont;

constexpr uint32_t kTextStyleBold = 2;
constexpr uint32_t kTextStyleItalic = 4;

class GlyphOutline {
public:
    // A new empty outline, or null when memory runs out.
    static GlyphOutline* Create();

    int32_t ContourCount() const { return int32_t(contourEnds_.size()); }
    int32_t PointCount() const { return int32_t(points_.size()); }
    // Index of contour c's last point; contour c starts after contour c - 1's end.
    int16_t ContourEnd(int32_t c) const { return contourEnds_[size_t(c)]; }
    bool IsOnCurve(int32_t i) const { return onCurve_[size_t(i)] != 0; }
    const OSIDoubleVector2& Point(int32_t i) const { return points_[size_t(i)]; }

    // Replace the arrays (not copied): 0, or 1 (contours) / 257 (points) when out of memory,
    // with nothing changed.
    [[nodiscard]] OSIErr SetContourCount(int32_t n);
    [[nodiscard]] OSIErr SetPointCount(int32_t n);
    void SetContourEnd(int32_t c, int16_t last) { contourEnds_[size_t(c)] = last; }
    void SetPoint(int32_t i, double x, double y, bool onCurve);

    void Translate(double dx, double dy);
    void Scale(double sx, double sy);
    // The area sum of points first..last is 0 or more (TrueType outer contours run clockwise).
    bool IsContourCounterClockwise(int32_t first, int32_t last) const;

private:
    std::vector<int16_t> contourEnds_;
    std::vector<uint8_t> onCurve_;
    std::vector<OSIDoubleVector2> points_;
};

class TextOutlineFont {
public:
    static constexpr int kCellHeight = 50;

    // Builds the family list the first time; afterwards it stays as it is until the program
    // ends. Without TrueType fonts it stays empty.
    static void BuildFamilyList();
    static int32_t CountFamilies();
    // Empty for an index out of range.
    static OSIString FamilyName(int32_t index);
    // Null for an index out of range.
    static TextOutlineFont* FamilyAt(int32_t index);

    // 0, or 1 when the font cannot be opened.
    [[nodiscard]] OSIErr Open(uint32_t style);
    void Close();
    // A new outline owned by the caller, or null: no open font, a character the font cannot
    // outline, or out of memory (then 257 in `status`, when given; it is left alone
    // otherwise). A second byte of 0 is a single-byte character.
    GlyphOutline* GetGlyphOutline(uint8_t first, uint8_t second, OSIErr* status = nullptr) const;
    // The character's width in the opened font (pixels of the 50-pixel font).
    double GetCharAdvance(uint8_t first, uint8_t second) const;

    const OSIString& Name() const { return name_; }
    TextOutlineFont* Next() const { return next_; }

    explicit TextOutlineFont(const OSIString& name);
    ~TextOutlineFont();

private:
    OSIString name_;
    std::unique_ptr<OSITrueTypeFont> font_;
    TextOutlineFont* next_ = nullptr;
};
