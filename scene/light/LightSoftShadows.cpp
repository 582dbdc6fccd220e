// Soft shadows of spot and radial lights: the light stands for a disc of softShadowRadius turned
// square to the shaded point; jittered shadow rays to 7 or 19 points of the disc are averaged.
#include <cmath>

#include "platform/draw/OSINoise.h"
#include "scene/light/Light.h"
#include "scene/light/LightRenderHooks.h"

namespace {
// Three rings of six points on the unit disc (radii 0.866, 0.75 and 0.433); the centre is ray 0.
constexpr float kSoftShadowPattern[18][2] = {
    {0.75f, 0.433f},    {0.0f, 0.866f},   {-0.75f, 0.433f},  {-0.75f, -0.433f}, {0.0f, -0.866f},
    {0.75f, -0.433f},   {0.75f, 0.0f},    {0.375f, 0.65f},   {-0.375f, 0.65f},  {-0.75f, 0.0f},
    {-0.375f, -0.65f},  {0.375f, -0.65f}, {0.375f, 0.216f},  {0.0f, 0.433f},    {-0.375f, 0.217f},
    {-0.375f, -0.216f}, {0.0f, -0.433f},  {0.375f, -0.217f},
};
constexpr double kJitter = 0.075;
constexpr double kTurn = 1.05; // the pattern turns by up to this many radians per ray
// Rays 1 to 6 decide: when they all agree with ray 0 the point is taken as wholly lit or dark.
constexpr int kFirstRing = 6;

// A disc axis of length r along `v`, or (0, 0, -r) when `v` has no length.
OSIVector3 Axis(const OSIVector3& v, float r) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return {0.0f, 0.0f, -r};
    const float k = r / length;
    return {v.x * k, v.y * k, v.z * k};
}

// One ray to the disc point at the pattern offset, turned and jittered by three random values.
OSIFloatColor CastRay(const OSIVector3& origin, const OSIVector3& toLight, const OSIVector3& u,
                      const OSIVector3& w, const float offset[2], bool centre) {
    const double r1 = OSINoiseNextRandom(), r2 = OSINoiseNextRandom(), r3 = OSINoiseNextRandom();
    const float a = float((2.0 * r1 - 1.0) * kJitter + offset[0]);
    const float b = float((2.0 * r2 - 1.0) * kJitter + offset[1]);
    const float angle = float(centre ? r3 * kTurn : (r3 - 0.5) * kTurn);
    const double cs = std::cos(double(angle)), sn = std::sin(double(angle));
    const float x = float(a * cs - b * sn), y = float(b * cs + a * sn);
    const OSIVector3 s{toLight.x + x * u.x + y * w.x, toLight.y + x * u.y + y * w.y,
                       toLight.z + x * u.z + y * w.z};
    float c[3] = {1.0f, 1.0f, 1.0f};
    if (LightRenderHooks* hooks = LightRenderHooks::Get())
        hooks->SceneShadowTest(&origin.x, &s.x, false, c);
    return {c[0], c[1], c[2]};
}
} // namespace

void Light::SoftShadowTransmission(const OSIVector3& origin, const OSIVector3& toLight,
                                   OSIFloatColor* out) {
    const float r = softShadowRadius;
    const OSIVector3& v = toLight;
    // U in the plane of V and the world y axis, W square to both.
    const OSIVector3 u = Axis({-v.x * v.y, v.x * v.x + v.z * v.z, -v.z * v.y}, r);
    OSIVector3 wRaw;
    v.Cross(wRaw, u);
    const OSIVector3 w = Axis(wRaw, r);

    const float centre[2] = {0.0f, 0.0f};
    const OSIFloatColor first = CastRay(origin, v, u, w, centre, true);
    OSIFloatColor sum = first;
    bool differ = false;
    int rays = 1;
    for (const auto& offset : kSoftShadowPattern) {
        const OSIFloatColor c = CastRay(origin, v, u, w, offset, false);
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
        differ = differ || c != first;
        if (++rays == kFirstRing + 1 && !differ) break;
    }
    const float k = rays == kFirstRing + 1 ? 1.0f / 7.0f : 1.0f / 19.0f;
    *out = {sum.r * k, sum.g * k, sum.b * k};
}
