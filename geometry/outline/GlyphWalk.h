// Walks a text and its glyph contours the one way the preview and the text tool share: a text
// one character (one byte, or a lead byte and the byte after it) at a time, and a closed glyph
// contour as lines between neighbouring on-curve points and runs of quadratic pieces over the
// off-curve points between them, joined at the midpoints of neighbouring controls.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"

class GlyphOutline;

struct TextChar {
    int32_t length = 0; // 0 past the text, else 1 or 2
    uint8_t first = 0, second = 0;
};

// The character at the 1-based index, the index moved past it; false (and an empty character)
// past the text. A lead byte in the last place is a one-byte character (nothing past the text
// is read).
bool NextTextChar(const OSIString& text, int32_t* index, TextChar* out);

// Receives the segments of a contour; a non-zero code ends the walk and is passed up.
class GlyphSegmentSink {
public:
    virtual ~GlyphSegmentSink() = default;
    [[nodiscard]] virtual OSIErr Line(const OSIDoubleVector2& from, const OSIDoubleVector2& to) = 0;
    [[nodiscard]] virtual OSIErr Quadratic(const OSIDoubleVector2& from,
                                           const OSIDoubleVector2& control,
                                           const OSIDoubleVector2& to) = 0;
};

// The first point of contour c (its last is ContourEnd(c)).
int32_t GlyphContourFirst(const GlyphOutline& glyph, int32_t c);

// Points first..last as a closed contour: every on-curve point starts one line, or one run of
// quadratics, to the next on-curve point (wrapping round). An empty contour or one without an
// on-curve point gives nothing.
[[nodiscard]] OSIErr WalkGlyphContour(const GlyphOutline& glyph, int32_t first, int32_t last,
                                      GlyphSegmentSink& sink);
