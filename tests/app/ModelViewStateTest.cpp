// The model view's state arithmetic: view-plane points and zoom to fit with their worked
// examples, the zoom presets, the composed view matrix and light, and the title.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/tools/ToolContext.h"
#include "app/views/ModelViewState.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "scene/object/Object.h"

namespace {

// A record outside the lists (none of the list operations are used here).
struct Params : ModelWindowParams {
    Params() { Unlink(); }
};

void ExpectNear(const OSIVector3& got, float x, float y, float z) {
    EXPECT_NEAR(got.x, x, 0.01f);
    EXPECT_NEAR(got.y, y, 0.01f);
    EXPECT_NEAR(got.z, z, 0.01f);
}

TEST(ModelViewState, ViewPlanePointsOfA400By300View) {
    ExpectNear(ToolViewPlanePoint({200, 150}, 400, 300), 0, 0, 0);
    ExpectNear(ToolViewPlanePoint({400, 150}, 400, 300), 266.67f, 0, 0);
    ExpectNear(ToolViewPlanePoint({200, 0}, 400, 300), 0, 200, 0);
    // The shorter side spans -200..200 whichever it is.
    ExpectNear(ToolViewPlanePoint({150, 400}, 300, 400), 0, -266.67f, 0);
}

TEST(ModelViewState, ZoomToFitTheWorkedExample) {
    // 100 wide and 50 high, centred at (10, 20), in a 400 x 300 view.
    OSIBox3 box;
    box.Set({-40, -5, -7}, {60, 45, 3});
    OSIMatrix pan, zoom;
    ASSERT_TRUE(FitBoxInView(box, {400, 300}, &pan, &zoom));
    EXPECT_FLOAT_EQ(pan[3], -10.0f);
    EXPECT_FLOAT_EQ(pan[7], -20.0f);
    EXPECT_FLOAT_EQ(pan[11], 2.0f); // the depth centred as well
    // s = min(266.67 / 50, 200 / 25) x 0.8
    const double s = std::min(400.0 * 200.0 / 300.0 / 50.0, 200.0 / 25.0) * 0.8;
    EXPECT_NEAR(zoom[0], 4.2667, 1e-4);
    EXPECT_NEAR(zoom[0], s, 1e-5);
    EXPECT_EQ(zoom[5], zoom[0]);
    EXPECT_EQ(zoom[10], zoom[0]);
    EXPECT_EQ(zoom[1], 0.0f);
    // A tall view fits the other way: ey = 400 x 200 / 300.
    ASSERT_TRUE(FitBoxInView(box, {300, 400}, &pan, &zoom));
    EXPECT_NEAR(zoom[0], std::min(200.0 / 50.0, 266.667 / 25.0) * 0.8, 1e-4);
}

TEST(ModelViewState, ZoomToFitKeepsTheViewForFlatEmptyOrSizelessCases) {
    struct Case {
        const char* what;
        OSIVector3 lo, hi;
        OSIVector2 size;
    } cases[] = {
        {"no vertices (all zero)", {0, 0, 0}, {0, 0, 0}, {400, 300}},
        {"a line along the depth", {1, 1, -50}, {1, 1, 50}, {400, 300}},
        {"flat in x", {5, -10, 0}, {5.0001f, 10, 0}, {400, 300}},
        {"flat in y", {-10, 3, 0}, {10, 3.00015f, 0}, {400, 300}},
        {"not a number", {NAN, 0, 0}, {1, 1, 1}, {400, 300}},
        {"view without width", {-1, -1, -1}, {1, 1, 1}, {0, 300}},
        {"view without height", {-1, -1, -1}, {1, 1, 1}, {400, 0}},
    };
    for (const Case& c : cases) {
        OSIBox3 box;
        box.Set(c.lo, c.hi);
        OSIMatrix pan, zoom;
        pan.SetIdentity();
        zoom.SetIdentity();
        zoom[0] = 7.0f;
        EXPECT_FALSE(FitBoxInView(box, c.size, &pan, &zoom)) << c.what;
        EXPECT_EQ(zoom[0], 7.0f) << c.what;
        EXPECT_EQ(pan[3], 0.0f) << c.what;
    }
}

TEST(ModelViewState, ZoomPresetsComeBack) {
    for (int32_t preset = 1; preset <= 7; ++preset) {
        OSIMatrix z;
        z.SetIdentity();
        z.Scale(ZoomPresetScale(preset), ZoomPresetScale(preset), ZoomPresetScale(preset));
        EXPECT_EQ(FindZoomPreset(z), preset);
    }
    OSIMatrix z;
    z.SetIdentity();
    z.Scale(2, 2, 2);
    z[1] = 0.5f; // only the diagonal is looked at
    EXPECT_EQ(FindZoomPreset(z), 6);
    z[10] = 2.0001f;
    EXPECT_EQ(FindZoomPreset(z), -1);
    EXPECT_EQ(ZoomPresetScale(0), 0.0f);
    EXPECT_EQ(ZoomPresetScale(8), 0.0f);
}

TEST(ModelViewState, ViewMatrixIsZoomPanRotationObject) {
    Params p;
    p.viewZoom.Scale(2, 2, 2);
    p.viewPan.Translate(10, 0, 0);
    p.viewRotation.SetStandardView(1); // Right: -90 degrees about y
    // Without an object: the point (0, 0, 5) turns to (-5, 0, 0)... then pan and zoom.
    const OSIVector3 q = MatrixTransformPoint(ModelViewMatrix(p, nullptr), {0, 0, 5});
    OSIVector3 turned = MatrixTransformPoint(p.viewRotation, {0, 0, 5});
    ExpectNear(q, 2 * (turned.x + 10), 2 * turned.y, 2 * turned.z);

    // The default light: the inverse of the Iso orientation applied to (0, 0, 1).
    OSIMatrix inverse;
    inverse.SetStandardViewInverse(6);
    const OSIVector3 light = ModelLightDirection(p);
    ExpectNear(light, inverse[2], inverse[6], inverse[10]);
}

TEST(ModelViewState, TitleNamesTheObjectAndTheViewDirection) {
    OSIMatrix r;
    const char* names[] = {"Front", "Right", "Top", "Back", "Left", "Bottom", "Iso"};
    for (int i = 0; i < 7; ++i) {
        r.SetStandardView(i);
        EXPECT_EQ(ModelViewTitle(nullptr, r).Std(), std::string("None ( ") + names[i] + " )");
    }
    // Any difference, however small, is a custom view.
    r.SetStandardView(0);
    r[0] = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(ViewDirectionName(r).Std(), "Custom");
    // A name too long for the title is cut so that the direction still shows.
    Object head;
    head.name = "Head^1";
    r.SetStandardView(2);
    EXPECT_EQ(ModelViewTitle(&head, r).Std(), "Head^1 ( Top )");
    head.name = OSIString(std::string(255, 'n').c_str());
    const OSIString title = ModelViewTitle(&head, r);
    EXPECT_EQ(title.Length(), 255);
    EXPECT_EQ(title.Std(), std::string(247, 'n') + " ( Top )");
}

} // namespace
