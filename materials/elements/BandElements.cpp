// Evaluation of the marble, wood, turbulence and twirl elements.
#include "materials/elements/BandElements.h"

#include <cmath>

#include "materials/elements/PatternBlend.h"
#include "platform/draw/OSINoise.h"

namespace {
// Triangle wave over each band, peak in the middle, squared.
float BandProfile(float w) {
    const float f = pattern::Frac(w);
    // The wave rises to 1 at the middle of the band and falls back to 0. Squaring narrows the
    // peak: a fraction of 0.25 gives g = 0.5 and a result of 0.25.
    const float g = f < 0.5f ? f * 2.0f : (1.0f - f) * 2.0f;
    return g * g;
}
} // namespace

// ---- Marble ----

SEMarble* SEMarble::Create() {
    return OSICreate<SEMarble>();
}

float SEMarble::BandFactor(float u, float v) const {
    // Scaling is about the centre of the surface: 0.5 stays 0.5 at any scale, while scale 2 moves
    // u = 1 to 1.5.
    const float x = (u - 0.5f) * scale + 0.5f;
    const float y = (v - 0.5f) * scale + 0.5f;
    // The noise is read at the scaled position, so the bends grow and shrink together with the
    // stripes.
    const float n = OSIBitNoise2(x, y, 9);
    // Noise shifts y before the factor 6, so turbulence is measured in units of y, not in bands.
    // At scale 1 and turbulence 0, v from 0 to 1 crosses six bands.
    return BandProfile((y + n * turbulence) * 6.0f);
}

void SEMarble::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    pattern::Blend(*this, 0, BandFactor(u, v), c, w, u, v);
}

void SEMarble::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    pattern::BlendColour(*this, 0, BandFactor(u, v), c, p, u, v);
}

// ---- Wood ----

SEWood* SEWood::Create() {
    return OSICreate<SEWood>();
}

float SEWood::BandFactor(float u, float v) const {
    // Rings are centred on (0.5, 0.5), and the offset is scaled before the distance is taken, so a
    // larger scale packs the rings closer.
    const float dx = (u - 0.5f) * scale;
    const float dy = (v - 0.5f) * scale;
    const float d = std::sqrt(dx * dx + dy * dy);
    // The bending follows the surface, not the scale.
    const float n = OSIBitNoise2(u, v, 9);
    // Two rings fit in each unit of distance: at scale 1 without turbulence, the factor peaks at
    // distance 0.25 and is back to 0 at 0.5.
    return BandProfile((d + n * turbulence) * 2.0f);
}

void SEWood::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    pattern::Blend(*this, 0, BandFactor(u, v), c, w, u, v);
}

void SEWood::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    pattern::BlendColour(*this, 0, BandFactor(u, v), c, p, u, v);
}

// ---- Turbulence ----

SETurbulence* SETurbulence::Create() {
    return OSICreate<SETurbulence>();
}

// Noise picks only the direction of the move; its length is the same everywhere, 0.1 at the
// default value of 0.5. A noise of 0.5 gives an angle of 5 radians.
void SETurbulence::Displace(float u, float v, float* du, float* dv) const {
    const float n = OSIValueNoise2(u, v, 6);
    const float angle = n * 10.0f;
    const float d = value * 0.2f;
    *du = u + d * std::cos(angle);
    *dv = v + d * std::sin(angle);
}

void SETurbulence::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    float du, dv;
    Displace(u, v, &du, &dv);
    pattern::Choose(*this, 0, c, w, du, dv);
}

void SETurbulence::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u,
                                  float v) const {
    float du, dv;
    Displace(u, v, &du, &dv);
    pattern::ChooseColour(*this, 0, c, p, du, dv);
}

// ---- Twirl ----

SETwirl* SETwirl::Create() {
    return OSICreate<SETwirl>();
}

void SETwirl::Displace(float u, float v, float* du, float* dv) const {
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float q = dx * dx + dy * dy;
    *du = u;
    *dv = v;
    // The outputs already hold the unmoved position, so points at distance 0.5 or more from the
    // centre return unchanged. The negated test also sends a NaN this way.
    if (!(q < 0.25f)) return;
    // c falls from 1 at the centre to 0 at the rim of the circle.
    const float c = 1.0f - 2.0f * std::sqrt(q);
    // Smoothing makes the rotation level off at the centre and fade out at the rim without a
    // crease. At distance 0.25, c = 0.5 and m = 0.5.
    const float m = c * c * (3.0f - 2.0f * c);
    // 6.28318, a little short of a whole turn, is the constant the pattern has always used.
    const float angle = m * (2.0f * value - 1.0f) * 6.28318f;
    // A value of 0.5 makes the angle zero, and values on either side of it turn in opposite
    // directions. With value 0.75 and m = 0.5 the angle is about 1.57, a quarter turn.
    const float cs = std::cos(angle), sn = std::sin(angle);
    *du = dx * cs - dy * sn + 0.5f;
    *dv = dx * sn + dy * cs + 0.5f;
}

void SETwirl::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    float du, dv;
    Displace(u, v, &du, &dv);
    pattern::Choose(*this, 0, c, w, du, dv);
}

void SETwirl::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    float du, dv;
    Displace(u, v, &du, &dv);
    pattern::ChooseColour(*this, 0, c, p, du, dv);
}
