// TrueType glyph outlines: FreeType outlines, unhinted, converted to contours that start on the
// curve, with bold and italic synthesised for families that lack those faces.
#include "platform/host/draw/HostOutlineFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <set>

#include "platform/host/draw/HostFontFiles.h"

namespace {
// Shear of a synthesised italic (about 12 degrees), as FreeType's own oblique slot uses.
constexpr FT_Fixed kItalicShear = 0x0366A;
} // namespace

// The lock is held throughout, as FcInit may set up the shared configuration. Names come back
// without duplicates in the order fontconfig lists them, and the list is empty if fontconfig
// cannot start.
std::vector<std::string> HostTrueTypeFamilies() {
    std::lock_guard<std::mutex> guard(HostFontconfigLock());
    std::vector<std::string> names;
    if (!FcInit()) return names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern && objects) {
        FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            std::set<std::string> seen;
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* family = nullptr;
                // One font can carry several family names, so the index runs until fontconfig
                // reports no further match.
                for (int k = 0;
                     FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch;
                     ++k) {
                    const std::string name = reinterpret_cast<const char*>(family);
                    if (seen.insert(name).second) names.push_back(name);
                }
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return names;
}

// Owns the FreeType handles, so each early return in Create releases whatever was opened so far.
// The face must go before the library, because FT_Done_FreeType destroys the faces that belong to
// it.
struct HostOutlineFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Pos embolden = 0; // 26.6 strength of a synthesised bold, 0 when the face is bold
    bool slant = false;  // a synthesised italic
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

HostOutlineFont::HostOutlineFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
HostOutlineFont::~HostOutlineFont() = default;

std::unique_ptr<HostOutlineFont> HostOutlineFont::Create(const std::string& family, int cellHeight,
                                                         bool bold, bool italic) {
    const std::string path = HostFindFontFile(family, bold ? 700 : 400, italic);
    if (path.empty() || cellHeight <= 0) return nullptr;
    auto f = std::make_unique<Face>();
    if (FT_Init_FreeType(&f->library)) return nullptr;
    if (FT_New_Face(f->library, path.c_str(), 0, &f->face)) return nullptr;
    if (!FT_IS_SFNT(f->face) || !FT_IS_SCALABLE(f->face)) return nullptr;
    double ascent = 0.0, descent = 0.0;
    const double em = HostEmSize(f->face, cellHeight, &ascent, &descent);
    if (FT_Set_Char_Size(f->face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72)) return nullptr;
    // The scaled em in 26.6 units divided by 24 is the added weight: an em of 24 pixels is 1536,
    // giving 64, or one pixel. y_scale is valid only after the size has been set above.
    if (bold && !(f->face->style_flags & FT_STYLE_FLAG_BOLD))
        f->embolden = FT_MulFix(f->face->units_per_EM, f->face->size->metrics.y_scale) / 24;
    f->slant = italic && !(f->face->style_flags & FT_STYLE_FLAG_ITALIC);
    return std::unique_ptr<HostOutlineFont>(new HostOutlineFont(std::move(f)));
}

namespace {
// 26.6 to 16.16 is exact.
int32_t Fixed(FT_Pos v) {
    // Moves from 6 fraction bits to 16, a factor of 1024: one pixel goes from 64 to 65536.
    return int32_t(v * 1024);
}
} // namespace

// Loading replaces the face's single glyph slot, so despite the const, calls on one font must not
// run at the same time. When it returns false, out may already hold some contours and should be
// ignored.
bool HostOutlineFont::Glyph(uint32_t codePoint, HostGlyphContours* out) const {
    *out = HostGlyphContours{};
    FT_Face ft = face_->face;
    const FT_UInt index = FT_Get_Char_Index(ft, codePoint);
    if (!index) return false;
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
    if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline& outline = ft->glyph->outline;
    // Both changes alter the slot's outline in place; they do not build up, because each call
    // loads the glyph afresh.
    if (face_->embolden) FT_Outline_Embolden(&outline, face_->embolden);
    if (face_->slant) {
        // x gains about 0.21 of y, so a point 10 pixels up moves some 2.1 pixels right while the
        // baseline stays put.
        FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
        FT_Outline_Transform(&outline, &shear);
    }
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        const int n = last - first + 1;
        const auto on = [&](int k) {
            return FT_CURVE_TAG(outline.tags[first + k % n]) == FT_CURVE_TAG_ON;
        };
        // The output only tells on-curve from off-curve points, so a cubic control could not be
        // told from a quadratic one.
        for (int k = 0; k < n; ++k) {
            if (FT_CURVE_TAG(outline.tags[first + k]) == FT_CURVE_TAG_CUBIC) return false;
        }
        int start = 0;
        while (start < n && !on(start))
            ++start;
        if (start == n) {
            // No point on the curve: the midpoint of the first two controls starts it.
            const FT_Vector& a = outline.points[first];
            const FT_Vector& b = outline.points[first + (n > 1 ? 1 : 0)];
            // Fixed() has multiplied the sum by 1024, so halving it loses nothing.
            out->x.push_back(Fixed(a.x + b.x) / 2);
            out->y.push_back(Fixed(a.y + b.y) / 2);
            out->onCurve.push_back(1);
            // The points then run from the second round to the first, so the contour closes back
            // onto the added midpoint.
            start = 1;
        }
        for (int k = 0; k < n; ++k) {
            // Rotates the contour to begin on the curve: with start 1 of 4 points the order is 1,
            // 2, 3, 0.
            const int at = first + (start + k) % n;
            out->x.push_back(Fixed(outline.points[at].x));
            out->y.push_back(Fixed(outline.points[at].y));
            out->onCurve.push_back(FT_CURVE_TAG(outline.tags[at]) == FT_CURVE_TAG_ON ? 1 : 0);
        }
        // Ends are inclusive indexes into the output, which can run ahead of FreeType's own
        // because of added midpoints.
        out->contourEnds.push_back(int32_t(out->x.size()) - 1);
        first = last + 1;
    }
    return true;
}

// The synthesised bold's strength is added to match the wider outline. A character the font lacks
// has index 0 and measures as the font's missing glyph, whereas Glyph() returns false for it.
double HostOutlineFont::Advance(uint32_t codePoint) const {
    FT_Face ft = face_->face;
    const FT_UInt index = FT_Get_Char_Index(ft, codePoint);
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return 0.0;
    return double(ft->glyph->advance.x + face_->embolden) / 64.0;
}
