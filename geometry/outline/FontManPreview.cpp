// The text dialog's preview: the text's glyph outlines at 0.8 of the 50-pixel font, drawn as
// lines and as quadratic pieces of six lines each, base line 15 pixels above the box's bottom.
#include "geometry/outline/FontManDialog.h"
#include "geometry/outline/TextOutlineFont.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIControlLayer.h"

namespace {
constexpr double kPreviewScale = 0.8;

OSIDoubleVector2 Mid(const OSIDoubleVector2& a, const OSIDoubleVector2& b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}
} // namespace

void FontManDialog::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    DrawPreview();
}

void FontManDialog::DrawPreview() {
    OSIControl* preview = GetControl(kPreview);
    if (!preview) return;
    const uint32_t style = GetStyleFlags();
    const OSIString text = GetText();
    const int32_t family = IntValue(kFamily);
    OSIRect box = OSIGetControlLayer().Rect(preview);
    ClipRect(&box);
    OSIColor colour;
    colour.SetNamed(2);
    SetForeColor(colour);
    PaintRect(box);
    colour.SetNamed(0);
    SetForeColor(colour);
    if (TextOutlineFont* font = TextOutlineFont::FamilyAt(family)) {
        box.left += 2, box.right -= 2, box.top += 15, box.bottom -= 15;
        DrawTextOutline(font, text, style, box);
    }
    ClipRect(nullptr);
}

// One character at a time (a lead byte and the one after it, or a single byte), the pen moving
// by each drawn character's advance; a lead byte with nothing after it is left out.
void FontManDialog::DrawTextOutline(TextOutlineFont* family, const OSIString& text, uint32_t style,
                                    const OSIRect& box) {
    if (family->Open(style) == kOSINoErr) {
        const bool fillHoles = GetFillHoles() != 0;
        double pen = 0.0;
        for (int pos = 1; pos <= text.Length();) {
            uint8_t first = text.At(pos), second = 0;
            if (text.IsLeadByte(pos)) {
                if (pos + 1 > text.Length()) break;
                second = text.At(pos + 1);
                pos += 2;
            } else {
                pos += 1;
            }
            GlyphOutline* glyph = family->GetGlyphOutline(first, second);
            if (!glyph) continue;
            glyph->Scale(kPreviewScale, kPreviewScale);
            glyph->Translate(pen, 0.0);
            pen += family->GetCharAdvance(first, second) * kPreviewScale;
            DrawGlyph(*glyph, box, fillHoles);
            delete glyph;
        }
    }
    family->Close();
}

void FontManDialog::DrawGlyph(const GlyphOutline& glyph, const OSIRect& box, bool fillHoles) {
    for (int32_t c = glyph.ContourCount() - 1; c >= 0; --c) {
        const int32_t first = c ? glyph.ContourEnd(c - 1) + 1 : 0;
        DrawGlyphContour(glyph, first, glyph.ContourEnd(c), box, fillHoles);
    }
}

void FontManDialog::DrawGlyphContour(const GlyphOutline& glyph, int32_t first, int32_t last,
                                     const OSIRect& box, bool fillHoles) {
    if (last < first) return;
    if (fillHoles && glyph.IsContourCounterClockwise(first, last)) return;
    const int32_t n = last - first + 1;
    const auto at = [&](int32_t i) { return first + (i - first) % n; };
    for (int32_t i = first; i <= last;) {
        const int32_t cur = at(i);
        int32_t next = at(i + 1);
        if (!glyph.IsOnCurve(cur)) {
            ++i;
        } else if (glyph.IsOnCurve(next)) {
            DrawGlyphLine(glyph, cur, next, box);
            ++i;
        } else {
            // Over the control points to the next point on the curve (at most once round).
            int32_t steps = 0;
            while (!glyph.IsOnCurve(next) && steps < n) {
                ++i, ++steps;
                next = at(next + 1);
            }
            DrawGlyphCurve(glyph, first, last, cur, next, box);
        }
    }
}

void FontManDialog::DrawGlyphLine(const GlyphOutline& glyph, int32_t from, int32_t to,
                                  const OSIRect& box) {
    const OSIDoubleVector2& a = glyph.Point(from);
    const OSIDoubleVector2& b = glyph.Point(to);
    DrawLine(int16_t(box.left + int32_t(a.x)), int16_t(box.bottom - int32_t(a.y)),
             int16_t(box.left + int32_t(b.x)), int16_t(box.bottom - int32_t(b.y)));
}

// From the on-curve start through the control points after it to the on-curve end: one
// quadratic piece per control point, joined at the midpoints of neighbouring controls.
void FontManDialog::DrawGlyphCurve(const GlyphOutline& glyph, int32_t first, int32_t last,
                                   int32_t start, int32_t end, const OSIRect& box) {
    const int32_t n = last - first + 1;
    const auto after = [&](int32_t i) { return first + (i - first + 1) % n; };
    OSIDoubleVector2 s = glyph.Point(start);
    for (int32_t c = after(start); c != end; c = after(c)) {
        const OSIDoubleVector2 control = glyph.Point(c);
        const int32_t next = after(c);
        const OSIDoubleVector2 e = next == end ? glyph.Point(end) : Mid(control, glyph.Point(next));
        int16_t px = int16_t(box.left + int32_t(s.x)), py = int16_t(box.bottom - int32_t(s.y));
        for (int k = 1; k <= 6; ++k) {
            const double t = k / 6.0, u = 1.0 - t;
            const double x = u * u * s.x + 2.0 * t * u * control.x + t * t * e.x;
            const double y = u * u * s.y + 2.0 * t * u * control.y + t * t * e.y;
            const auto qx = int16_t(box.left + int32_t(x)), qy = int16_t(box.bottom - int32_t(y));
            DrawLine(px, py, qx, qy);
            px = qx, py = qy;
        }
        s = e;
    }
}
