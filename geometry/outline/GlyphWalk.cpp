/*
 * Splits text into one- or two-byte characters and turns closed glyph contours into segments
 * handed to a sink. WalkGlyphContour goes once round the points, sends a line for each pair of
 * neighbouring on-curve points and passes a run of controls to AddQuadraticRun. A non-zero code
 * from the sink stops either function and is returned as it is. Nothing is kept between calls; the
 * caller holds the text index.
 */
#include "geometry/outline/GlyphWalk.h"

#include "geometry/outline/TextOutlineFont.h"

bool NextTextChar(const OSIString& text, int32_t* index, TextChar* out) {
    *out = TextChar{};
    const int32_t i = *index;
    // The index stays put on failure, so a caller looping to the end finds it at Length() + 1.
    if (i < 1 || i > text.Length()) return false;
    out->first = text.At(i);
    if (text.IsLeadByte(i) && i + 1 <= text.Length()) {
        out->length = 2;
        out->second = text.At(i + 1);
        *index = i + 2;
    } else {
        out->length = 1;
        *index = i + 1;
    }
    return true;
}

int32_t GlyphContourFirst(const GlyphOutline& glyph, int32_t c) {
    return c > 0 ? glyph.ContourEnd(c - 1) + 1 : 0;
}

namespace {
OSIDoubleVector2 Mid(const OSIDoubleVector2& a, const OSIDoubleVector2& b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// One quadratic per control point between the on-curve points p and r.
OSIErr AddQuadraticRun(const GlyphOutline& glyph, int32_t first, int32_t n, int32_t p, int32_t r,
                       GlyphSegmentSink& sink) {
    // Wraps within the contour: with first 4 and n 3, the point after 6 is 4 again.
    const auto after = [&](int32_t k) { return first + (k - first + 1) % n; };
    OSIDoubleVector2 s = glyph.Point(p);
    int32_t c = after(p);
    for (int32_t steps = 0; c != r && steps < n; ++steps, c = after(c)) {
        const OSIDoubleVector2& control = glyph.Point(c);
        const int32_t next = after(c);
        // Controls (0, 2) and (2, 2) in a row join at (1, 2); the last piece ends on r itself.
        const OSIDoubleVector2 e = next == r ? glyph.Point(r) : Mid(control, glyph.Point(next));
        if (const OSIErr err = sink.Quadratic(s, control, e)) return err;
        s = e;
    }
    return kOSINoErr;
}
} // namespace

OSIErr WalkGlyphContour(const GlyphOutline& glyph, int32_t first, int32_t last,
                        GlyphSegmentSink& sink) {
    if (last < first || first < 0 || last >= glyph.PointCount()) return kOSINoErr;
    const int32_t n = last - first + 1;
    const auto after = [&](int32_t k) { return first + (k - first + 1) % n; };
    for (int32_t i = first; i <= last;) {
        const int32_t p = i;
        const int32_t q = after(p);
        // Controls ahead of the first on-curve point are not lost: the run from the last on-curve
        // point wraps round over them.
        if (!glyph.IsOnCurve(p)) {
            ++i;
        } else if (glyph.IsOnCurve(q)) {
            if (const OSIErr err = sink.Line(glyph.Point(p), glyph.Point(q))) return err;
            ++i;
        } else {
            // Over the control points to the next on-curve point; i stops on the last control,
            // which the next pass skips (at most once round).
            int32_t r = q;
            // For on, off, off, on at 0..3, r goes from 1 to 3 and i from 0 to 2.
            for (int32_t steps = 0; !glyph.IsOnCurve(r) && steps < n; ++steps) {
                r = after(r);
                ++i;
            }
            if (const OSIErr err = AddQuadraticRun(glyph, first, n, p, r, sink)) return err;
        }
    }
    return kOSINoErr;
}
