/*
 * Moves a rectangle around a point at unchanged size, or clamps its edges into another rectangle.
 */
#include "platform/types/OSIPoint.h"

void OSIRect::CenterOn(const OSIPoint& p) {
    const int16_t width = int16_t(right - left);
    const int16_t height = int16_t(bottom - top);
    left = int16_t(p.h - width / 2);
    top = int16_t(p.v - height / 2);
    right = int16_t(left + width);
    bottom = int16_t(top + height);
}

// A span wholly outside collapses onto the nearer limit: 20..30 against 0..10 becomes 10..10.
static void ClipEdges(int16_t& lo, int16_t& hi, int16_t min, int16_t max) {
    if (lo < min) lo = min;
    if (hi < min) hi = min;
    if (lo > max) lo = max;
    if (hi > max) hi = max;
}

void OSIRect::ClipTo(const OSIRect& o) {
    ClipEdges(left, right, o.left, o.right);
    ClipEdges(top, bottom, o.top, o.bottom);
}
