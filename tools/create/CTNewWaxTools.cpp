/*
 * Gives each wax primitive its shape and its wire preview. The gesture comes from CTNewWax, which
 * leaves pressPoint and radius for the previews to read. Cylinder, cube, cone and torus only
 * answer Density for a point in the box -1..1 and let the inherited BuildWax sample it; the sphere
 * replaces BuildWax and writes its field in one call. The previews scale the same shapes by
 * radius, so a change to a density needs the matching change in DrawFeedback.
 */
#include "tools/create/CTNewWaxTools.h"

#include <cmath>

#include "geometry/volume/Wax.h"
#include "platform/draw/OSIContext.h"

namespace {
constexpr float kInside = 1.5f;
// Where the ellipsoid kernel's field crosses 0: (3 - 2t) t^2 = 1/3 with t = 1 - d.
constexpr float kSphereSurface = 0.613037f;
// Both constants rest on 3.14159, as in CTDrawAngleStrip: half of it here, and a 36th of twice it
// below, so 36 torus steps make one full turn.
constexpr float kQuarterTurn = 1.570795f;
constexpr float kTorusStep = 0.17453277f;
} // namespace

CTNewWaxDrawer::CTNewWaxDrawer() {
    InitOrThrow("ctnw"_4cc, 0, 212, 49);
}

// ---- Sphere ----

CTNewWaxSphere::CTNewWaxSphere() {
    InitOrThrow("ctWS"_4cc, 4220, 212, 29);
}

void CTNewWaxSphere::BuildWax() {
    Wax* wax = CreateWax();
    if (!wax) return;
    // The middle of the index range 0 to gridX - 1, in grid points and not in box units: 24 points
    // give 11.5, halfway between points 11 and 12. Density and GetObjectName are not consulted on
    // this path, which is why the name is given directly.
    const OSIVector3 c{float(gridX - 1) * 0.5f, float(gridY - 1) * 0.5f, float(gridZ - 1) * 0.5f};
    int32_t boxMin[3], boxMax[3];
    wax->AddEllipsoid(c, c, 3.0f, boxMin, boxMax);
    EnterWax(wax, "WaxSphere");
}

void CTNewWaxSphere::DrawFeedback(OSIContext* context, ToolContext*) {
    if (!dragging) return;
    // The circles show where the surface will lie, well inside the box: a radius of 50 draws them
    // at about 30.7.
    CTDrawThreeCircles(context, pressPoint, radius * kSphereSurface);
    DrawBox(context, radius);
}

// ---- Cylinder ----

CTNewWaxCylinder::CTNewWaxCylinder() {
    InitOrThrow("ctWC"_4cc, 4221, 212, 30);
}

// The height y is not tested, so the cylinder fills the box from bottom to top, and the grid's
// border closes its ends. At x = z = 0.5 the sum is 0.5, which is inside.
float CTNewWaxCylinder::Density(const OSIVector3& p) {
    return p.x * p.x + p.z * p.z < 1.0f ? kInside : 0.0f;
}

void CTNewWaxCylinder::DrawFeedback(OSIContext* context, ToolContext*) {
    if (!dragging) return;
    const OSIVector3& c = pressPoint;
    const float r = radius;
    for (const float y : {c.y - r, c.y + r})
        CTDrawAngleStrip(context, [&](float co, float si) {
            return OSIVector3{c.x + r * co, y, c.z + r * si};
        });
    CTDrawLines(context, 1,
                {{c.x + r, c.y - r, c.z},
                 {c.x + r, c.y + r, c.z},
                 {c.x - r, c.y - r, c.z},
                 {c.x - r, c.y + r, c.z},
                 {c.x, c.y - r, c.z + r},
                 {c.x, c.y + r, c.z + r},
                 {c.x, c.y - r, c.z - r},
                 {c.x, c.y + r, c.z - r}});
    DrawBox(context, r);
}

// ---- Cube ----

CTNewWaxCube::CTNewWaxCube() {
    InitOrThrow("ctWB"_4cc, 4222, 212, 31);
}

float CTNewWaxCube::Density(const OSIVector3& p) {
    for (const float v : {p.x, p.y, p.z})
        if (!(double(v) >= -0.6 && double(v) <= 0.6)) return 0.0f;
    return kInside;
}

void CTNewWaxCube::DrawFeedback(OSIContext* context, ToolContext*) {
    if (!dragging) return;
    DrawBox(context, radius);
    DrawBox(context, radius * 0.6f);
}

// ---- Cone ----

CTNewWaxCone::CTNewWaxCone() {
    InitOrThrow("ctWN"_4cc, 4223, 212, 32);
}

float CTNewWaxCone::Density(const OSIVector3& p) {
    const float d = p.x * p.x + p.z * p.z;
    const float s = float((1.0 - double(p.y)) * 0.5);
    return d < s * s ? kInside : 0.0f;
}

void CTNewWaxCone::DrawFeedback(OSIContext* context, ToolContext*) {
    if (!dragging) return;
    const OSIVector3& c = pressPoint;
    const float r = radius;
    CTDrawAngleStrip(context, [&](float co, float si) {
        return OSIVector3{c.x + r * co, c.y - r, c.z + r * si};
    });
    const OSIVector3 apex{c.x, c.y + r, c.z};
    CTDrawLines(context, 1,
                {{c.x + r, c.y - r, c.z},
                 apex,
                 {c.x - r, c.y - r, c.z},
                 apex,
                 {c.x, c.y - r, c.z + r},
                 apex,
                 {c.x, c.y - r, c.z - r},
                 apex});
    DrawBox(context, r);
}

// ---- Torus ----

CTNewWaxTorus::CTNewWaxTorus() {
    InitOrThrow("ctWT"_4cc, 4224, 212, 33);
}

float CTNewWaxTorus::Density(const OSIVector3& p) {
    constexpr float kRing = 0.75f, kTube = 1.0f - 0.75f;
    const float sum = p.x * p.x + p.z * p.z;
    const float rho = float(std::sqrt(double(sum)));
    const float t = rho - kRing;
    return kTube * kTube - t * t > p.y * p.y ? kInside : 0.0f;
}

void CTNewWaxTorus::DrawFeedback(OSIContext* context, ToolContext*) {
    if (!dragging) return;
    const OSIVector3& c = pressPoint;
    const float ring = radius * 0.75f, tube = radius * 0.25f;
    // theta goes round the ring and phi round the tube; w is the distance from the vertical axis.
    const auto at = [&](float theta, float phi) {
        const float w = tube * std::cos(phi) + ring;
        return OSIVector3{w * std::cos(theta) + c.x, tube * std::sin(phi) + c.y,
                          w * std::sin(theta) + c.z};
    };
    const auto strip = [&](bool alongTheta, float fixed) {
        context->Begin(2);
        context->Color(0.0f, 0.0f, 0.0f, 1.0f);
        for (int i = 0; i <= 36; ++i) {
            const float moving = float(i) * kTorusStep;
            const OSIVector3 p = alongTheta ? at(moving, fixed) : at(fixed, moving);
            context->Vertex(p.x, p.y, p.z);
        }
        context->End();
    };
    // Four circles round the ring, at the outer side, top, inner side and bottom of the tube: for
    // a radius of 100 they measure about 100, 75, 50 and 75. The second loop adds the tube's
    // cross-section at four places a quarter turn apart.
    for (int k = 0; k < 4; ++k)
        strip(true, float(k) * kQuarterTurn);
    for (int k = 0; k < 4; ++k)
        strip(false, float(k) * kQuarterTurn);
    DrawBox(context, radius);
}
