// The text mesh tool's glyph conversion: the text's width, each glyph laid at its pen position
// on the base line, and its contours turned into the outline the extrusion reads.
#include <memory>

#include "geometry/outline/Outline.h"
#include "geometry/outline/TextOutlineFont.h"
#include "tools/create/CTNewMeshFont.h"

namespace {
// Appends every segment with all of its points, tagged with its kind.
class OutlineSink : public GlyphSegmentSink {
public:
    explicit OutlineSink(Outline* outline) : outline_(outline) {}
    OSIErr Line(const OSIDoubleVector2& a, const OSIDoubleVector2& b) override {
        // The kind is set before the points it applies to. Both ends are appended for each
        // segment, so a joint appears twice: lines a-b and b-c give a, b, b, c.
        outline_->SetSegmentKind(kSegmentLine);
        if (const OSIErr err = outline_->AddPoint(a.x, a.y)) return err;
        return outline_->AddPoint(b.x, b.y);
    }
    OSIErr Quadratic(const OSIDoubleVector2& a, const OSIDoubleVector2& control,
                     const OSIDoubleVector2& b) override {
        outline_->SetSegmentKind(kSegmentQuadratic);
        if (const OSIErr err = outline_->AddPoint(a.x, a.y)) return err;
        if (const OSIErr err = outline_->AddPoint(control.x, control.y)) return err;
        return outline_->AddPoint(b.x, b.y);
    }

private:
    Outline* outline_;
};
} // namespace

double CTNewMeshFont::TextWidth(TextOutlineFont* font, const OSIString& text) {
    double width = 0.0;
    // The index starts at 1 and is moved on by NextTextChar, which ends the loop when it answers
    // false. An empty text has width 0.
    int32_t index = 1;
    for (TextChar ch; NextTextChar(text, &index, &ch);)
        width += font->GetCharAdvance(ch.first, ch.second);
    return width;
}

Outline* CTNewMeshFont::CharOutline(TextOutlineFont* font, const TextChar& character, double* penX,
                                    OSIErr* status) {
    std::unique_ptr<GlyphOutline> glyph(
        font->GetGlyphOutline(character.first, character.second, status));
    // Without a glyph the pen stays where it was, as the advance is added further down.
    if (!glyph) return nullptr;
    // The glyph is shifted by the old pen position before the advance is added: with the pen at
    // 2.0 and an advance of 0.5, it is laid at 2.0 and the next one at 2.5.
    glyph->Translate(*penX, 0.0);
    *penX += font->GetCharAdvance(character.first, character.second);
    // The pen has moved by now, even if this conversion fails.
    return GlyphToOutline(*glyph, status);
}

Outline* CTNewMeshFont::GlyphToOutline(const GlyphOutline& glyph, OSIErr* status) {
    std::unique_ptr<Outline> outline(Outline::Create());
    OSIErr err = outline ? kOSINoErr : kOSIErrMemory;
    // Contours are taken from last to first, so three of them go in as 2, 1, 0. A failed Create
    // sets err beforehand and the loop is skipped.
    for (int32_t c = glyph.ContourCount() - 1; c >= 0 && !err; --c) {
        err = outline->BeginContour();
        if (!err)
            err =
                AddContour(glyph, GlyphContourFirst(glyph, c), glyph.ContourEnd(c), outline.get());
    }
    // The caller owns the released outline; on failure the unique_ptr frees the partly filled one.
    if (!err) return outline.release();
    KeepMemoryFailure(err, status);
    return nullptr;
}

OSIErr CTNewMeshFont::AddContour(const GlyphOutline& glyph, int32_t first, int32_t last,
                                 Outline* outline) {
    OutlineSink sink(outline);
    return WalkGlyphContour(glyph, first, last, sink);
}
