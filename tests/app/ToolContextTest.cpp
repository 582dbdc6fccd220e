// The tool event record as a view fills it: unit and view-plane coordinates, the start and
// previous fields through a gesture, and views without area.
#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/ToolContext.h"

namespace {
// Compares with a tolerance of a few float steps, as the expected values come from divisions; the
// label tells which field failed.
void ExpectPoint(const OSIVector2& p, float x, float y, const char* what) {
    EXPECT_FLOAT_EQ(p.x, x) << what;
    EXPECT_FLOAT_EQ(p.y, y) << what;
}
} // namespace

// Unit points run from 0 to 1 with y upward: pixel y 0 gives 1. Plane points are measured from the
// view's centre and scaled by 400 / height, so a view is 400 units high whatever its pixel size.
// For pixel (400, 150) in 400 by 300, x is (400 - 200) * 400 / 300 = 266.67.
TEST(ToolContextTest, UnitAndViewPlaneCoordinates) {
    struct Case {
        OSIVector2 pixel, size;
        float ux, uy;
        OSIVector3 plane;
    } cases[] = {
        {{300, 200}, {600, 400}, 0.5f, 0.5f, {0, 0, 0}},
        {{0, 0}, {600, 400}, 0.0f, 1.0f, {-300, 200, 0}},
        {{600, 400}, {600, 400}, 1.0f, 0.0f, {300, -200, 0}},
        {{400, 150}, {400, 300}, 1.0f, 0.5f, {800.0f / 3.0f, 0, 0}},
        {{200, 0}, {400, 300}, 0.5f, 1.0f, {0, 200, 0}},
        // Outside the view the units clamp; the plane point does not.
        {{-60, 500}, {600, 400}, 0.0f, 0.0f, {-360, -300, 0}},
        {{900, -40}, {600, 400}, 1.0f, 1.0f, {600, 240, 0}},
        // A view without width or height: no division, zeros.
        {{10, 10}, {0, 400}, 0.0f, 0.975f, {0, 0, 0}},
        {{10, 10}, {600, 0}, 10.0f / 600.0f, 0.0f, {0, 0, 0}},
        {{10, 10}, {0, 0}, 0.0f, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const OSIVector2 u = ToolUnitPoint(c.pixel, c.size);
        EXPECT_FLOAT_EQ(u.x, c.ux) << c.pixel.x << "," << c.pixel.y << " in " << c.size.x;
        EXPECT_FLOAT_EQ(u.y, c.uy) << c.pixel.x << "," << c.pixel.y << " in " << c.size.x;
        // A zero in either dimension makes the whole plane point zero, while the unit point loses
        // just the axis concerned: width 0 still gives y = 1 - 10 / 400 = 0.975.
        const OSIVector3 p = ToolViewPlanePoint(c.pixel, int32_t(c.size.x), int32_t(c.size.y));
        EXPECT_FLOAT_EQ(p.x, c.plane.x) << c.pixel.x << "," << c.pixel.y;
        EXPECT_FLOAT_EQ(p.y, c.plane.y) << c.pixel.x << "," << c.pixel.y;
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_TRUE(std::isfinite(u.x) && std::isfinite(u.y));
    }
}

// Follows the call order of a gesture: SetEvent fills the current fields, SetCurrentPlanePoint
// derives the plane point from them, StartGesture copies them to start and previous at the down,
// and EndEvent moves current to previous.
TEST(ToolContextTest, StartAndPreviousFieldsThroughAGesture) {
    ToolContext c;
    EXPECT_EQ(c.tablet.pressure, 1.0f); // no tablet: full pressure, no tilt
    EXPECT_EQ(c.tablet.tiltX, 0.0f);
    OSITabletState pen;
    pen.pressure = 0.25f;
    // The pixel is the centre of a 200 by 100 view, hence unit (0.5, 0.5) and a plane point at the
    // origin.
    c.SetEvent({100, 50}, {200, 100}, 1.5f, pen, true, nullptr);
    c.SetCurrentPlanePoint();
    c.StartGesture();
    // At the mouse-down and its drag: start = previous = current.
    ExpectPoint(c.startPoint, 100, 50, "start");
    ExpectPoint(c.previousPoint, 100, 50, "previous at the down");
    ExpectPoint(c.previousUnit, 0.5f, 0.5f, "previous unit at the down");
    EXPECT_EQ(c.previousTime, 1.5f);
    EXPECT_EQ(c.startPlanePoint.x, 0.0f);
    EXPECT_EQ(c.hasTimes, 1);
    EXPECT_EQ(c.shiftDown, 1);
    EXPECT_EQ(c.tablet.pressure, 0.25f);
    c.EndEvent();

    // No StartGesture this time: a drag must keep the start and still see the down as its previous
    // event.
    c.SetEvent({150, 0}, {200, 100}, 1.6f, OSITabletState(), false, nullptr);
    c.SetCurrentPlanePoint();
    ExpectPoint(c.previousPoint, 100, 50, "previous at the first drag");
    ExpectPoint(c.currentPoint, 150, 0, "current at the first drag");
    ExpectPoint(c.currentUnit, 0.75f, 1.0f, "current unit");
    EXPECT_EQ(c.previousTime, 1.5f);
    EXPECT_EQ(c.currentTime, 1.6f);
    // The pixel is 50 right of the centre, and 50 * 400 / 100 = 200; the same holds upward for y.
    EXPECT_FLOAT_EQ(c.currentPlanePoint.x, 200.0f);
    EXPECT_FLOAT_EQ(c.currentPlanePoint.y, 200.0f);
    // Shift belongs to the single event, so the value from the down does not stick.
    EXPECT_EQ(c.shiftDown, 0);
    c.EndEvent();
    ExpectPoint(c.startPoint, 100, 50, "start kept");
    // Checked after EndEvent, which has made this drag the previous event for the next one.
    ExpectPoint(c.previousPoint, 150, 0, "previous after the drag");
    EXPECT_EQ(c.previousTime, 1.6f);
    EXPECT_FLOAT_EQ(c.previousPlanePoint.x, 200.0f);
}
