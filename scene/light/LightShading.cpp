// How the three kinds of light shade: diffuse light at mesh vertices for the lit views, diffuse
// and highlight light with shadow rays for the image renderer, unlit/lit/highlight codes for the
// vector renderer, and the light reaching a point in space for the volume marcher. No kind
// weakens with distance.
#include <cmath>

#include "scene/light/LightKinds.h"
#include "scene/light/LightRenderHooks.h"

namespace {
// Shadow rays leave a surface this far towards the light, clear of the surface itself.
constexpr double kShadowOffset = 0.05;
constexpr double kHighlightSpread = 600.0;
// The image renderer keeps highlights above this; the vector renderer calls above 0.5 highlights.
constexpr double kHighlightFloor = 0.005;
constexpr double kHighlightCode = 0.5;

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The rational stand-in for the power c^(600/k): (c k) / ((1 - c) 600 + c k), for c > 0. With
// k = 0 there is no highlight; the divisor is 0 only there (c = 1), which would give 0/0.
float HighlightTerm(float c, float k) {
    const float ck = c * k;
    const double divisor = double(1.0f - c) * kHighlightSpread + double(ck);
    return divisor > 0.0 ? float(double(ck) / divisor) : 0.0f;
}

void AddScaled(OSIFloatColor* acc, float k, const OSIFloatColor& c) {
    acc->r += k * c.r;
    acc->g += k * c.g;
    acc->b += k * c.b;
}

void Filter(OSIFloatColor* c, const float t[3]) {
    c->r *= t[0];
    c->g *= t[1];
    c->b *= t[2];
}

// The renderer's queries; without a renderer nothing is ever in the way.
void ShadowTest(const OSIVector3& origin, const OSIVector3& direction, bool unbounded,
                float transmission[3]) {
    if (LightRenderHooks* hooks = LightRenderHooks::Get())
        hooks->SceneShadowTest(&origin.x, &direction.x, unbounded, transmission);
}

bool Occluded(const OSIVector3& origin, const OSIVector3& direction, bool unbounded) {
    LightRenderHooks* hooks = LightRenderHooks::Get();
    return hooks && hooks->SceneOcclusionTest(&origin.x, &direction.x, unbounded);
}

OSIVector3 Offset(const OSIVector3& p, const OSIVector3& d, float k) {
    return {p.x + k * d.x, p.y + k * d.y, p.z + k * d.z};
}

// What a point sees of a light: the vector V to it, its length, and the cone factor.
struct Sight {
    OSIVector3 v;
    float dist;
    float cone;
};

// False at the light itself (dist <= 0) and, for a spot, outside the outer cone.
bool SeeRadial(const OSIVector3& lightAt, const OSIVector3& p, Sight* s) {
    lightAt.Subtract(s->v, p);
    s->dist = std::sqrt(Dot(s->v, s->v));
    s->cone = 1.0f;
    return s->dist > 0.0f;
}

bool SeeSpot(const LightPlacement& l, const OSIVector3& p, Sight* s) {
    if (!SeeRadial(l.worldPosition, p, s)) return false;
    const float g = -Dot(s->v, l.worldDirection) / s->dist;
    if (g < l.cosOuterCone) return false;
    // An inner angle not below the outer one never reaches the ramp, so its divisor is not 0.
    if (g < l.cosInnerCone) s->cone = (g - l.cosOuterCone) / (l.cosInnerCone - l.cosOuterCone);
    return true;
}

// The surface terms of step "diffuse, highlight, shadow" shared by every kind. `toLight` is the
// unit direction L; `origin`, `ray` and `unbounded` describe the hard shadow ray.
struct SurfaceRay {
    OSIVector3 origin;
    OSIVector3 ray;
    bool unbounded;
};

void AddSurfaceTerms(Light& l, const OSIVector3& normal, const OSIVector3* reflection,
                     const OSIVector3& toLight, float cone, float highlightSize,
                     OSIFloatColor* diffuse, OSIFloatColor* highlight, int32_t shadowSwitch,
                     const SurfaceRay& shadow, bool soft) {
    const float d = Dot(normal, toLight);
    const bool haveDiffuse = d > 0.0f;
    float s = 0.0f;
    if (highlight) {
        const float c = Dot(*reflection, toLight);
        if (c > 0.0f) s = HighlightTerm(c, highlightSize);
    }
    const bool haveHighlight = highlight && double(s) > kHighlightFloor;
    if (!haveDiffuse && !haveHighlight) return;
    OSIFloatColor dc{0.0f, 0.0f, 0.0f}, hc{0.0f, 0.0f, 0.0f};
    if (haveDiffuse) AddScaled(&dc, cone * d, l.renderPlacement.shadingColour);
    if (haveHighlight) AddScaled(&hc, cone * s, l.renderPlacement.shadingColour);
    if (l.shadowsActive != 0 && shadowSwitch != 0) {
        float t[3] = {1.0f, 1.0f, 1.0f};
        if (soft) {
            OSIFloatColor through;
            l.SoftShadowTransmission(shadow.origin, shadow.ray, &through);
            t[0] = through.r;
            t[1] = through.g;
            t[2] = through.b;
        } else {
            ShadowTest(shadow.origin, shadow.ray, shadow.unbounded, t);
        }
        Filter(&dc, t);
        Filter(&hc, t);
    }
    if (haveDiffuse) AddScaled(diffuse, 1.0f, dc);
    if (haveHighlight) AddScaled(highlight, 1.0f, hc);
}

// Codes of SurfaceIntensities before the occlusion test; writes both outputs.
int32_t IntensityCode(const Light& l, const OSIVector3& normal, const OSIVector3& reflection,
                      const OSIVector3& toLight, float highlightSize, float* diffuseOut,
                      float* highlightOut) {
    const float d = Dot(normal, toLight);
    int32_t code = d > 0.0f ? 1 : 0;
    *diffuseOut = d * l.intensity;
    const float c = Dot(reflection, toLight);
    if (c > 0.0f) {
        const float s = HighlightTerm(c, highlightSize);
        if (double(s) > kHighlightCode) code = 2;
        *highlightOut = s * l.intensity;
    } else {
        *highlightOut = c * l.intensity;
    }
    return code;
}

OSIVector3 Unit(const Sight& s) {
    return {s.v.x / s.dist, s.v.y / s.dist, s.v.z / s.dist};
}

// Spot and radial lights: the hard ray starts 0.05 towards the light and ends 0.05 past it.
SurfaceRay TowardsLight(const OSIVector3& p, const Sight& s) {
    return {Offset(p, s.v, float(kShadowOffset / s.dist)), s.v, false};
}
} // namespace

// ---- Parallel light ----

void LightParallel::AddVertexDiffuse(const MeshVertex& vertex, OSIFloatColor* acc) {
    const float d = Dot(vertex.normal, viewPlacement.worldDirection);
    if (d > 0.0f) AddScaled(acc, d, viewPlacement.shadingColour);
}

void LightParallel::ShadeSurface(const OSIVector3& p, const OSIVector3& n, const OSIVector3* r,
                                 float k, OSIFloatColor* diffuse, OSIFloatColor* highlight,
                                 int32_t shadowSwitch) {
    const OSIVector3& direction = renderPlacement.worldDirection;
    const SurfaceRay ray{Offset(p, n, float(kShadowOffset)), direction, true};
    AddSurfaceTerms(*this, n, r, direction, 1.0f, k, diffuse, highlight, shadowSwitch, ray, false);
}

int32_t LightParallel::SurfaceIntensities(const OSIVector3& p, const OSIVector3& n,
                                          const OSIVector3& r, float k, int32_t shadowSwitch,
                                          float* diffuseOut, float* highlightOut) {
    const OSIVector3& direction = renderPlacement.worldDirection;
    int32_t code = IntensityCode(*this, n, r, direction, k, diffuseOut, highlightOut);
    if (code != 0 && shadowsActive != 0 && shadowSwitch != 0 &&
        Occluded(Offset(p, n, float(kShadowOffset)), direction, true))
        code = 0;
    return code;
}

void LightParallel::AddLightAtPoint(const OSIVector3& p, OSIFloatColor* acc, int32_t shadowSwitch) {
    const OSIFloatColor& sc = renderPlacement.shadingColour;
    float c[3] = {sc.r, sc.g, sc.b};
    if (shadowsActive != 0 && shadowSwitch != 0)
        ShadowTest(p, renderPlacement.worldDirection, true, c);
    acc->r += c[0];
    acc->g += c[1];
    acc->b += c[2];
}

// ---- Spot light ----

void LightSpot::AddVertexDiffuse(const MeshVertex& vertex, OSIFloatColor* acc) {
    OSIVector3 v;
    viewPlacement.worldPosition.Subtract(v, vertex.position);
    const float nv = Dot(vertex.normal, v);
    if (nv <= 0.0f) return;
    Sight s;
    if (!SeeSpot(viewPlacement, vertex.position, &s)) return;
    AddScaled(acc, s.cone * (nv / s.dist), viewPlacement.shadingColour);
}

void LightSpot::ShadeSurface(const OSIVector3& p, const OSIVector3& n, const OSIVector3* r, float k,
                             OSIFloatColor* diffuse, OSIFloatColor* highlight,
                             int32_t shadowSwitch) {
    Sight s;
    if (!SeeSpot(renderPlacement, p, &s)) return;
    AddSurfaceTerms(*this, n, r, Unit(s), s.cone, k, diffuse, highlight, shadowSwitch,
                    TowardsLight(p, s), softShadowRadius != 0.0f);
}

int32_t LightSpot::SurfaceIntensities(const OSIVector3& p, const OSIVector3& n, const OSIVector3& r,
                                      float k, int32_t shadowSwitch, float* diffuseOut,
                                      float* highlightOut) {
    Sight s;
    if (!SeeSpot(renderPlacement, p, &s))
        return 0; // cut at the outer cone; the ramp is not applied
    int32_t code = IntensityCode(*this, n, r, Unit(s), k, diffuseOut, highlightOut);
    if (code != 0 && shadowsActive != 0 && shadowSwitch != 0) {
        const SurfaceRay ray = TowardsLight(p, s);
        if (Occluded(ray.origin, ray.ray, false)) code = 0;
    }
    return code;
}

void LightSpot::AddLightAtPoint(const OSIVector3& p, OSIFloatColor* acc, int32_t shadowSwitch) {
    Sight s;
    if (!SeeSpot(renderPlacement, p, &s)) return;
    const OSIFloatColor& sc = renderPlacement.shadingColour;
    float c[3] = {s.cone * sc.r, s.cone * sc.g, s.cone * sc.b};
    if (shadowsActive != 0 && shadowSwitch != 0) ShadowTest(p, s.v, false, c);
    acc->r += c[0];
    acc->g += c[1];
    acc->b += c[2];
}

// ---- Radial light ----

void LightRadial::AddVertexDiffuse(const MeshVertex& vertex, OSIFloatColor* acc) {
    OSIVector3 v;
    viewPlacement.worldPosition.Subtract(v, vertex.position);
    const float nv = Dot(vertex.normal, v);
    if (nv <= 0.0f) return;
    AddScaled(acc, nv / std::sqrt(Dot(v, v)), viewPlacement.shadingColour);
}

void LightRadial::ShadeSurface(const OSIVector3& p, const OSIVector3& n, const OSIVector3* r,
                               float k, OSIFloatColor* diffuse, OSIFloatColor* highlight,
                               int32_t shadowSwitch) {
    Sight s;
    if (!SeeRadial(renderPlacement.worldPosition, p, &s)) return;
    AddSurfaceTerms(*this, n, r, Unit(s), 1.0f, k, diffuse, highlight, shadowSwitch,
                    TowardsLight(p, s), softShadowRadius != 0.0f);
}

int32_t LightRadial::SurfaceIntensities(const OSIVector3& p, const OSIVector3& n,
                                        const OSIVector3& r, float k, int32_t shadowSwitch,
                                        float* diffuseOut, float* highlightOut) {
    Sight s;
    if (!SeeRadial(renderPlacement.worldPosition, p, &s)) return 0;
    int32_t code = IntensityCode(*this, n, r, Unit(s), k, diffuseOut, highlightOut);
    if (code != 0 && shadowsActive != 0 && shadowSwitch != 0) {
        const SurfaceRay ray = TowardsLight(p, s);
        if (Occluded(ray.origin, ray.ray, false)) code = 0;
    }
    return code;
}

void LightRadial::AddLightAtPoint(const OSIVector3& p, OSIFloatColor* acc, int32_t shadowSwitch) {
    const OSIFloatColor& sc = renderPlacement.shadingColour;
    float c[3] = {sc.r, sc.g, sc.b};
    if (shadowsActive != 0 && shadowSwitch != 0) {
        // With a shadow ray, a point at the light has no segment to test and gets nothing.
        Sight s;
        if (!SeeRadial(renderPlacement.worldPosition, p, &s)) return;
        ShadowTest(p, s.v, false, c);
    }
    acc->r += c[0];
    acc->g += c[1];
    acc->b += c[2];
}
