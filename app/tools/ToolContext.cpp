/*
 * Converts pointer positions and keeps the current, previous and start values of a gesture. For
 * each event SetEvent comes first, then SetCurrentPlanePoint where plane points are used, since
 * that reads the point and size just stored. StartGesture and EndEvent copy the current fields, so
 * they must follow both.
 */
#include "app/tools/ToolContext.h"

#include <algorithm>

namespace {
float UnitClamp(float v) {
    if (v > 1.0f) return 1.0f;
    if (v < 0.0f) return 0.0f;
    return v;
}
} // namespace

OSIVector2 ToolUnitPoint(const OSIVector2& pixel, const OSIVector2& size) {
    OSIVector2 u{0.0f, 0.0f};
    if (size.x > 0.0f) u.x = UnitClamp(pixel.x / size.x);
    if (size.y > 0.0f) u.y = UnitClamp(1.0f - pixel.y / size.y);
    return u;
}

OSIVector3 ToolViewPlanePoint(const OSIVector2& pixel, int32_t width, int32_t height) {
    const int32_t m = std::min(width, height);
    if (m <= 0) return {0.0f, 0.0f, 0.0f};
    // In an 800 x 600 view m is 600, so the top right corner (800, 0) gives x = 800 * 200 / 600,
    // about 266.7, and y = 200.
    return {(2.0f * pixel.x - float(width)) * 200.0f / float(m),
            (float(height) - 2.0f * pixel.y) * 200.0f / float(m), 0.0f};
}

void ToolContext::SetEvent(OSIVector2 point, OSIVector2 size, float time, const OSITabletState& pen,
                           bool shift, OSIWindow* view) {
    currentPoint = point;
    viewSize = size;
    currentUnit = ToolUnitPoint(point, size);
    hasTimes = 1;
    currentTime = time;
    tablet = pen;
    shiftDown = shift ? 1 : 0;
    window = view;
}

void ToolContext::SetCurrentPlanePoint() {
    currentPlanePoint = ToolViewPlanePoint(currentPoint, int32_t(viewSize.x), int32_t(viewSize.y));
}

void ToolContext::StartGesture() {
    startPoint = previousPoint = currentPoint;
    startUnit = previousUnit = currentUnit;
    startTime = previousTime = currentTime;
    startPlanePoint = previousPlanePoint = currentPlanePoint;
}

void ToolContext::EndEvent() {
    previousPoint = currentPoint;
    previousUnit = currentUnit;
    previousTime = currentTime;
    previousPlanePoint = currentPlanePoint;
}
