// The text dialog's preview: the text's glyph outlines at 0.8 of the 50-pixel font, drawn as
// lines and as quadratic pieces of six lines each, base line 15 pixels above the box's bottom.
#include "geometry/outline/FontManDialog.h"
#include "geometry/outline/GlyphWalk.h"
#include "geometry/outline/TextOutlineFont.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIControlLayer.h"

namespace {
constexpr double kPreviewScale = 0.8;
} // namespace

void FontManDialog::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    DrawPreview();
}

void FontManDialog::DrawPreview() {
    OSIControl* preview = GetControl(kPreview);
    // This return comes before the clip is set, so there is none to lift on this path.
    if (!preview) return;
    const uint32_t style = GetStyleFlags();
    const OSIString text = GetText();
    const int32_t family = IntValue(kFamily);
    OSIRect box = OSIGetControlLayer().Rect(preview);
    // Long text or large glyphs run past the box; the clip keeps them off the neighbouring
    // controls. It has to be lifted again at the end, or later drawing in the window would be cut
    // to the preview.
    ClipRect(&box);
    OSIColor colour;
    colour.SetNamed(2);
    SetForeColor(colour);
    PaintRect(box);
    colour.SetNamed(0);
    SetForeColor(colour);
    // The background is already painted here, so an index without a family shows an empty box.
    if (TextOutlineFont* font = TextOutlineFont::FamilyAt(family)) {
        // The clip remains the full box while the drawing box shrinks. The base line is thus 15
        // pixels above the clip's lower edge, which leaves room for descenders.
        box.left += 2, box.right -= 2, box.top += 15, box.bottom -= 15;
        DrawTextOutline(font, text, style, box);
    }
    ClipRect(nullptr);
}

// One character at a time, the pen moving by each drawn character's advance.
void FontManDialog::DrawTextOutline(TextOutlineFont* family, const OSIString& text, uint32_t style,
                                    const OSIRect& box) {
    if (family->Open(style) == kOSINoErr) {
        const bool fillHoles = GetFillHoles() != 0;
        double pen = 0.0;
        // Positions in the text start at 1. NextTextChar gets the index by address to step through
        // the text, and its result ends the loop.
        int32_t index = 1;
        for (TextChar ch; NextTextChar(text, &index, &ch);) {
            GlyphOutline* glyph = family->GetGlyphOutline(ch.first, ch.second);
            // A character without an outline is passed over before the pen moves, so it takes up
            // no width.
            if (!glyph) continue;
            // Scaling comes before moving because the pen is already in preview pixels; the other
            // order would shrink the pen offset as well. With advances of 30 and 20 the pen stands
            // at 0, then 24, then 40.
            glyph->Scale(kPreviewScale, kPreviewScale);
            glyph->Translate(pen, 0.0);
            pen += family->GetCharAdvance(ch.first, ch.second) * kPreviewScale;
            DrawGlyph(*glyph, box, fillHoles);
            // The outline was scaled and moved for this one drawing, and this loop has to free it.
            delete glyph;
        }
    }
    // Close runs whether or not Open succeeded.
    family->Close();
}

namespace {
// Draws the segments into the dialog: lines as they are, quadratics as six lines each.
class PreviewSink : public GlyphSegmentSink {
public:
    PreviewSink(FontManDialog* dialog, const OSIRect& box) : dialog_(dialog), box_(box) {}
    OSIErr Line(const OSIDoubleVector2& a, const OSIDoubleVector2& b) override {
        dialog_->DrawLine(X(a.x), Y(a.y), X(b.x), Y(b.y));
        return kOSINoErr;
    }
    OSIErr Quadratic(const OSIDoubleVector2& s, const OSIDoubleVector2& control,
                     const OSIDoubleVector2& e) override {
        // Each piece starts at the rounded end of the one before, so no gaps appear between them.
        int16_t px = X(s.x), py = Y(s.y);
        for (int k = 1; k <= 6; ++k) {
            // t runs from 1/6 to exactly 1, so the last piece ends on e. For x values 0, 30 and
            // 60, k = 3 gives t = 0.5 and x = 0 + 15 + 15 = 30.
            const double t = k / 6.0, u = 1.0 - t;
            const double x = u * u * s.x + 2.0 * t * u * control.x + t * t * e.x;
            const double y = u * u * s.y + 2.0 * t * u * control.y + t * t * e.y;
            const int16_t qx = X(x), qy = Y(y);
            dialog_->DrawLine(px, py, qx, qy);
            px = qx, py = qy;
        }
        return kOSINoErr;
    }

private:
    int16_t X(double x) const { return int16_t(box_.left + int32_t(x)); }
    // Glyph y grows upward from the base line and window y downward, hence the subtraction. The
    // fraction is cut off: with the bottom at 100, a y of 12.7 lands on row 88.
    int16_t Y(double y) const { return int16_t(box_.bottom - int32_t(y)); }
    FontManDialog* dialog_;
    OSIRect box_;
};
} // namespace

void FontManDialog::DrawGlyph(const GlyphOutline& glyph, const OSIRect& box, bool fillHoles) {
    PreviewSink sink(this, box);
    for (int32_t c = glyph.ContourCount() - 1; c >= 0; --c) {
        const int32_t first = GlyphContourFirst(glyph, c), last = glyph.ContourEnd(c);
        // The last index is inclusive, so a contour is empty only when last is below first; one
        // with a single point still goes on.
        if (last < first) continue;
        // Counter-clockwise contours are treated as holes. With fill holes on they are left out,
        // and only the outer outlines are drawn.
        if (fillHoles && glyph.IsContourCounterClockwise(first, last)) continue;
        (void)WalkGlyphContour(glyph, first, last, sink);
    }
}
