// The camera view's pick rays and reference-plane points against an independent computation in
// double precision (the camera's frame built from eye, target and world up): the centre and
// the four corners of perspective and orthographic views of several shapes, the record a click
// hands the tool, and the views that project nothing (field of view 0, no area).
#include <cmath>

#include "app/camview/CameraProjection.h"
#include "tests/app/camview/CameraViewSupport.h"

namespace camtest {
namespace {

constexpr double kPi = 3.14159; // the program's own pi

// The origin tolerance comes from the caller because it grows with the size of the coordinates.
// Directions are unit vectors, so one fixed tolerance of 1e-4 per component serves every caller.
void ExpectRay(const OSIRay& ray, const double* origin, const double* direction, double tol,
               const std::string& what) {
    EXPECT_NEAR(ray.origin.x, origin[0], tol) << what;
    EXPECT_NEAR(ray.origin.y, origin[1], tol) << what;
    EXPECT_NEAR(ray.origin.z, origin[2], tol) << what;
    EXPECT_NEAR(ray.direction.x, direction[0], 1e-4) << what;
    EXPECT_NEAR(ray.direction.y, direction[1], 1e-4) << what;
    EXPECT_NEAR(ray.direction.z, direction[2], 1e-4) << what;
}

// The expected ray of pixel (px, py) of a w x h view, from the camera's basis alone.
void Expected(const Camera& c, const Basis& b, double px, double py, double w, double h,
              double* origin, double* direction) {
    // The shorter side of the view spans -1 to 1 and the longer side runs past that, so pixels
    // stay square. In a 640 x 200 view, pixel (0, 0) gives sx = -640 / 200 = -3.2 and sy = 200 /
    // 200 = 1. The sign of sy is turned round because pixel rows count downwards while the
    // camera's y points up.
    const double m = std::min(w, h);
    const double sx = (2.0 * px - w) / m, sy = (h - 2.0 * py) / m;
    if (c.perspective) {
        // Half the field of view lies on each side of the axis, so t is the half-extent of the
        // shorter side at distance 1 ahead of the eye. A field of view of 90 degrees gives t of
        // about 1.
        const double t = std::tan(double(c.fieldOfView) * 0.5 * kPi / 180.0);
        b.At(0.0, 0.0, 0.0, origin);
        double p[3];
        // The pixel's point on the plane one unit ahead is taken to world space; less the eye, it
        // gives the direction, which is then brought to unit length.
        b.At(sx * t, sy * t, 1.0, p);
        const double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        Basis::Unit(d, direction);
    } else {
        // The scale is the reciprocal of the half-extent of the shorter side: 1/250 puts that edge
        // 250 units off the axis. Here the pixel moves the origin within the eye's plane, and the
        // direction is the same for all pixels.
        const double k = 1.0 / double(c.orthoScale);
        b.At(sx * k, sy * k, 0.0, origin);
        for (int i = 0; i < 3; ++i)
            direction[i] = b.f[i];
    }
}

TEST_F(CameraViewTest, PickRaysOfCentreAndCornersMatchAnIndependentFrame) {
    Camera* ortho = Camera::Create();
    ASSERT_NE(ortho, nullptr);
    ortho->perspective = 0;
    ortho->orthoScale = 1.0f / 250.0f;
    ortho->eye = {-300.0f, 120.0f, 40.0f};
    ortho->target = {10.0f, 20.0f, -30.0f};
    Camera* wide = Camera::Create();
    ASSERT_NE(wide, nullptr);
    // Only the field of view and the eye are changed; the target stays as Camera::Create left it.
    wide->fieldOfView = 90.0f;
    wide->eye = {-40.0f, 500.0f, 300.0f};
    const struct {
        Camera* camera;
        const char* name;
    } cameras[] = {{camera, "default perspective"},
                   {ortho, "orthographic"},
                   {wide, "wide from above"},
                   {CameraFront::Get(), "front"},
                   {CameraTop::Get(), "top"}};
    // A nearly square view, a wide one where the height is the shorter side, and the smallest
    // whole-pixel view.
    const double sizes[][2] = {{400, 380}, {640, 200}, {1, 1}};
    for (const auto& cam : cameras) {
        Camera& c = *cam.camera;
        // Eye and target were assigned directly above, so the up vector is refreshed before any
        // ray is asked for.
        c.UpdateUpVector();
        // The top camera looks straight down: its up is -z, as the program derives it.
        const OSIVector3 worldUp =
            c.GetType() == "CAMT"_4cc ? OSIVector3{0, 0, -1} : OSIVector3{0, 1, 0};
        const Basis b(c.eye, c.target, worldUp);
        for (const auto& size : sizes) {
            const double w = size[0], h = size[1];
            // The corners are the outer edges of the view, w and h themselves rather than the last
            // pixel w - 1, so sx and sy reach their full extent.
            const double points[][2] = {{w / 2, h / 2}, {0, 0}, {w, 0}, {0, h}, {w, h}};
            for (const auto& p : points) {
                const OSIRay ray = CameraPickRay(c, {float(p[0]), float(p[1])}, float(w), float(h));
                double origin[3], direction[3];
                Expected(c, b, p[0], p[1], w, h, origin, direction);
                // Single-precision matrices on coordinates of up to a few thousand units.
                const double tol = 0.1;
                ExpectRay(ray, origin, direction, tol,
                          std::string(cam.name) + " " + std::to_string(int(w)) + "x" +
                              std::to_string(int(h)) + " at " + std::to_string(p[0]) + "," +
                              std::to_string(p[1]));
            }
        }
    }
}

TEST_F(CameraViewTest, CentreRayOfAPerspectiveViewRunsFromTheEyeToTheTarget) {
    // (200, 190) is the exact middle of 400 x 380, so both view offsets are 0 and the ray is the
    // viewing axis itself. It starts at the eye (250, 200, 350) and heads for the world origin, a
    // distance n of about 474.3.
    const OSIRay ray = CameraPickRay(*camera, {200, 190}, 400, 380);
    EXPECT_FLOAT_EQ(ray.origin.x, 250.0f);
    EXPECT_FLOAT_EQ(ray.origin.y, 200.0f);
    EXPECT_FLOAT_EQ(ray.origin.z, 350.0f);
    const double n = std::sqrt(250.0 * 250 + 200 * 200 + 350 * 350);
    EXPECT_NEAR(ray.direction.x, -250.0 / n, 1e-6);
    EXPECT_NEAR(ray.direction.y, -200.0 / n, 1e-6);
    EXPECT_NEAR(ray.direction.z, -350.0 / n, 1e-6);
    // Every ray of an orthographic view is parallel to its viewing direction.
    Camera* iso = CameraIso::Get();
    const OSIRay a = CameraPickRay(*iso, {0, 0}, 400, 380),
                 z = CameraPickRay(*iso, {399, 379}, 400, 380);
    EXPECT_NEAR(a.direction.x, z.direction.x, 1e-5);
    EXPECT_NEAR(a.direction.y, z.direction.y, 1e-5);
    EXPECT_NEAR(a.direction.z, z.direction.z, 1e-5);
}

TEST_F(CameraViewTest, ReferencePlanePointIsWhereTheRayMeetsThePlane) {
    camera->workPlanePoint = {0.0f, 25.0f, 0.0f};
    // The normal is deliberately not of unit length. Its length appears in both the numerator and
    // the denominator of t and cancels.
    camera->workPlaneNormal = {0.0f, 1.0f, 0.2f};
    const OSIRay ray = CameraPickRay(*camera, {120, 250}, 400, 380);
    const OSIVector3 p = CameraPlanePoint(*camera, ray);
    // t = n . (p0 - o) / n . d
    const double n[3] = {0, 1, 0.2}, p0[3] = {0, 25, 0};
    const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    double num = 0, den = 0;
    for (int k = 0; k < 3; ++k) {
        num += n[k] * (p0[k] - o[k]);
        den += n[k] * d[k];
    }
    const double t = num / den;
    EXPECT_NEAR(p.x, o[0] + t * d[0], 1e-2);
    EXPECT_NEAR(p.y, o[1] + t * d[1], 1e-2);
    EXPECT_NEAR(p.z, o[2] + t * d[2], 1e-2);
    // Checks the plane equation without using t: n . p must equal n . p0, which is 1 x 25 + 0.2 x
    // 0 = 25.
    EXPECT_NEAR(p.y + 0.2 * p.z, 25.0, 1e-2) << "the point lies in the plane";

    // A ray parallel to the plane: the point 1e8 along it.
    Camera* front = CameraFront::Get();
    // The front camera looks along -z, at right angles to this normal, so n . d is 0 and no
    // intersection exists.
    front->workPlaneNormal = {0.0f, 1.0f, 0.0f};
    const OSIRay flat = CameraPickRay(*front, {200, 190}, 400, 380);
    const OSIVector3 far = CameraPlanePoint(*front, flat);
    EXPECT_FLOAT_EQ(far.z, flat.origin.z - 1.0e8f);
    // At a distance of 1e8 even a tiny sideways component of the direction would show here.
    EXPECT_FLOAT_EQ(far.x, flat.origin.x);
}

TEST_F(CameraViewTest, AViewThatProjectsNothingGivesTheCentreRayWithoutDividingByZero) {
    // The reference rays are taken while both cameras still have usable settings; the loop below
    // changes them.
    const OSIRay centre = CameraPickRay(*camera, {200, 190}, 400, 380);
    Camera* ortho = CameraFront::Get();
    const OSIRay orthoCentre = CameraPickRay(*ortho, {200, 190}, 400, 380);
    // Each case sets only the value its kind of camera uses: fov for perspective, scale for
    // orthographic. The other one is a filler that is not written to the camera. At 360 degrees
    // the half angle is 180, whose tangent is practically 0, so that view collapses just as at 0.
    struct Case {
        const char* what;
        float fov, scale, w, h;
        bool perspective;
    } cases[] = {
        {"field of view 0", 0.0f, 0.0f, 400, 380, true},
        {"field of view 360", 360.0f, 0.0f, 400, 380, true},
        {"field of view NaN", NAN, 0.0f, 400, 380, true},
        {"zero-size perspective view", 50.0f, 0.0f, 0, 0, true},
        {"zero-height perspective view", 50.0f, 0.0f, 400, 0, true},
        {"orthographic scale 0", 0.0f, 0.0f, 400, 380, false},
        {"zero-size orthographic view", 0.0f, 1.0f / 300.0f, 0, 0, false},
    };
    for (const Case& c : cases) {
        Camera* cam = c.perspective ? camera : ortho;
        // The same two cameras serve all the cases, so both values are put back at the end of each
        // pass. A NaN left behind would spoil the later cases and the final check.
        const float oldFov = cam->fieldOfView, oldScale = cam->orthoScale;
        if (c.perspective)
            cam->fieldOfView = c.fov;
        else
            cam->orthoScale = c.scale;
        EXPECT_FALSE(CameraProjectionUsable(*cam, c.w, c.h)) << c.what;
        // The pixel is well off the centre on purpose: getting the centre ray back shows that its
        // position is disregarded when the projection is unusable.
        const OSIRay ray = CameraPickRay(*cam, {17, 23}, c.w, c.h);
        const OSIRay& want = c.perspective ? centre : orthoCentre;
        for (int k = 0; k < 3; ++k) {
            const float* got = &ray.origin.x;
            EXPECT_TRUE(std::isfinite(got[k]) && std::isfinite((&ray.direction.x)[k])) << c.what;
        }
        EXPECT_NEAR(ray.direction.x, want.direction.x, 1e-6) << c.what;
        EXPECT_NEAR(ray.direction.z, want.direction.z, 1e-6) << c.what;
        EXPECT_NEAR(ray.origin.x, want.origin.x, 1e-3) << c.what;
        EXPECT_NEAR(ray.origin.y, want.origin.y, 1e-3) << c.what;
        cam->fieldOfView = oldFov;
        cam->orthoScale = oldScale;
    }
    // The counterpart to the refusals above: with its field of view restored, the camera is usable
    // even in a view of one pixel.
    EXPECT_TRUE(CameraProjectionUsable(*camera, 1, 1));
}

TEST_F(CameraViewTest, AClickHandsTheToolItsRayAndPlanePoint) {
    auto* tool = new ProbeTool("toBR"_4cc, "tool", log);
    // The tool has to be current before the press, since its record of the context is what the
    // test reads.
    composer->currentTool = tool;
    Mouse(kOSIMouseDown, 120, 250);
    const ToolContext& c = tool->seen;
    EXPECT_EQ(c.camera, camera);
    EXPECT_EQ(c.window, view);
    EXPECT_FLOAT_EQ(c.viewSize.x, 400.0f);
    EXPECT_FLOAT_EQ(c.viewSize.y, 380.0f);
    EXPECT_FLOAT_EQ(c.currentPoint.x, 120.0f);
    EXPECT_FLOAT_EQ(c.currentPoint.y, 250.0f);
    const Basis b(camera->eye, camera->target, {0, 1, 0});
    double origin[3], direction[3];
    Expected(*camera, b, 120, 250, 400, 380, origin, direction);
    ExpectRay(c.pickRay, origin, direction, 1e-2, "click");
    // The default reference plane is the ground: y = 0 where the ray comes down.
    const double t = -origin[1] / direction[1];
    // Any error in the direction is multiplied by t, which is at least 200 here because the eye is
    // 200 units above the ground. Hence a looser tolerance than for the ray itself.
    EXPECT_NEAR(c.planePoint.x, origin[0] + t * direction[0], 0.05);
    EXPECT_NEAR(c.planePoint.y, 0.0, 1e-3);
    EXPECT_NEAR(c.planePoint.z, origin[2] + t * direction[2], 0.05);
    // The model view's fields stay empty.
    EXPECT_EQ(c.object, nullptr);
    Mouse(kOSIMouseUp, 120, 250);
}

} // namespace
} // namespace camtest
