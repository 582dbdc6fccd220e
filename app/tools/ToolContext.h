// ToolContext: the record through which a view hands a pointer event to a tool: the pointer in
// pixels, unit and view-plane coordinates, the event times, the shift key, the pen, the window,
// and the model view's matrices and edited object or the camera view's camera and pick ray.
#pragma once
#include <cstdint>

#include "platform/events/OSITablet.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSIVector.h"

class Object;
class OSIWindow;

struct ToolContext {
    // Pixels, x to the right, y downwards, from the top-left corner of the view area.
    OSIVector2 startPoint{};
    OSIVector2 previousPoint{};
    OSIVector2 currentPoint{};
    OSIVector2 viewSize{};
    // The same points in unit coordinates: 0..1 across, 0 at the bottom to 1 at the top.
    OSIVector2 startUnit{};
    OSIVector2 previousUnit{};
    OSIVector2 currentUnit{};
    // 1 when the times are event times; 0 in a record built for a replayed step.
    int32_t hasTimes = 0;
    float startTime = 0.0f;
    float previousTime = 0.0f;
    float currentTime = 0.0f;
    int32_t shiftDown = 0;
    OSITabletState tablet;
    // The view window that filled the record.
    OSIWindow* window = nullptr;
    // Model view: the points on the view plane (the shorter side of the view spans 400 units).
    OSIVector3 startPlanePoint{};
    OSIVector3 previousPlanePoint{};
    OSIVector3 currentPlanePoint{};
    OSIMatrix viewRotation{};
    OSIMatrix viewPan{};
    OSIMatrix viewZoom{};
    OSIMatrix lightRotation{};
    // Takes the edited object's vertices into view-plane units.
    OSIMatrix viewMatrix{};
    Object* object = nullptr;
    // Camera view, in place of the plane points: the camera looked through, its unit ray
    // through the current point and where that ray meets the camera's reference plane.
    Object* camera = nullptr;
    OSIRay pickRay{};
    OSIVector3 planePoint{};

    // Fills the head of the record for an event at `point` (view-area pixels) of a view area
    // `size` pixels large: current point, size, unit point, time, pen, shift key and window.
    void SetEvent(OSIVector2 point, OSIVector2 size, float time, const OSITabletState& pen,
                  bool shift, OSIWindow* view);
    // Model view: the current plane point from the current point and the view size.
    void SetCurrentPlanePoint();
    // A mouse-down that found a tool: the start and previous fields become the current ones.
    void StartGesture();
    // After the tool calls of an event: the previous fields become the current ones.
    void EndEvent();
};

// Unit coordinates of a pixel in a view of that size, each clamped to 0..1; a side of zero
// (or less) gives 0 on that axis.
OSIVector2 ToolUnitPoint(const OSIVector2& pixel, const OSIVector2& size);
// View-plane coordinates of a pixel: the view's centre is the origin, y grows upwards and the
// shorter side spans -200..200; (0, 0, 0) for a view without area.
OSIVector3 ToolViewPlanePoint(const OSIVector2& pixel, int32_t width, int32_t height);
