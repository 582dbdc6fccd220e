// Evaluation of the noise, clouds, rough, rust, dots and gradient elements.
#include "materials/elements/PatternElements.h"

#include "materials/elements/PatternBlend.h"
#include "platform/draw/OSINoise.h"

using pattern::Frac;

namespace {
// The pattern scaled about the centre of the texture square by k x scale.
float Scaled(float t, float k, float scale) {
    // For t = 0.75, k = 32 and scale 1 this gives 0.25 x 32 + 0.5 = 8.5, while t = 0.5 stays 0.5
    // at any scale.
    const float factor = k * scale;
    const float d = t - 0.5f;
    const float m = d * factor;
    return m + 0.5f;
}

// A larger k packs more noise into the same square, and the element's `scale` multiplies it.
float NoiseAt(const SE2SubsScl& e, float k, float u, float v) {
    return OSIBitNoise2(Scaled(u, k, e.scale), Scaled(v, k, e.scale), 9);
}

// Folds the noise about its middle: 0.5 gives 0, and 0.25 and 0.75 both give 0.5, so the factor is
// lowest along the lines where the noise crosses one half.
float RoughFactor(float n) {
    float f = (n - 0.5f) * 2.0f;
    if (f < 0.0f) f = -f;
    if (f > 1.0f) f = 1.0f;
    return f;
}

int RustChoice(float n) {
    return n < 0.5f ? 0 : 1;
}

int DotChoice(const SE2SubsScl& e, float u, float v) {
    // Each unit cell of the scaled square holds one dot; subtracting 0.5 measures from the cell's
    // centre.
    const float fx = Frac(Scaled(u, 1.0f, e.scale)) - 0.5f;
    const float fy = Frac(Scaled(v, 1.0f, e.scale)) - 0.5f;
    const float d = fx * fx + fy * fy;
    // Squared distances are compared, which saves the root: 0.16 is a radius of 0.4. Inside the
    // dot sub-element 0 shows, outside it sub-element 1.
    return d < 0.16f ? 0 : 1;
}

// The ramp runs along v and starts again at each whole number. At scale 1 the factor is v itself;
// at scale 2, v = 0.6 gives 0.7 and v = 0.75 falls back to 0.
float GradientFactor(const SE2SubsScl& e, float v) {
    float f = Frac(Scaled(v, 1.0f, e.scale));
    if (f > 1.0f) f = 1.0f;
    if (f < 0.0f) f = 0.0f;
    return f;
}
} // namespace

SENoise* SENoise::Create() {
    return OSICreate<SENoise>();
}
void SENoise::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    // With p = 1 the noise is the share of sub-element 1, so a noise of 0 shows sub-element 0
    // alone.
    pattern::Blend(*this, 1, NoiseAt(*this, 32.0f, u, v), c, w, u, v);
}
void SENoise::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    // Must use the same factor and the same p as Evaluate, or the pattern would differ between the
    // two ways of evaluating. The same holds for the other pairs below.
    pattern::BlendColour(*this, 1, NoiseAt(*this, 32.0f, u, v), c, p, u, v);
}

SEClouds* SEClouds::Create() {
    return OSICreate<SEClouds>();
}
void SEClouds::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    // The same noise as SENoise with k = 1 instead of 32, which gives large, soft patches.
    pattern::Blend(*this, 1, NoiseAt(*this, 1.0f, u, v), c, w, u, v);
}
void SEClouds::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    pattern::BlendColour(*this, 1, NoiseAt(*this, 1.0f, u, v), c, p, u, v);
}

SERough* SERough::Create() {
    return OSICreate<SERough>();
}
void SERough::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    // Here p is 0, so the factor weights sub-element 0, the reverse of the noise and clouds
    // elements.
    pattern::Blend(*this, 0, RoughFactor(NoiseAt(*this, 5.0f, u, v)), c, w, u, v);
}
void SERough::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    pattern::BlendColour(*this, 0, RoughFactor(NoiseAt(*this, 5.0f, u, v)), c, p, u, v);
}

SERust* SERust::Create() {
    return OSICreate<SERust>();
}
void SERust::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    // Chooses instead of blending: the edges are hard, and only the chosen sub-element is
    // evaluated.
    pattern::Choose(*this, RustChoice(NoiseAt(*this, 1.0f, u, v)), c, w, u, v);
}
void SERust::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    pattern::ChooseColour(*this, RustChoice(NoiseAt(*this, 1.0f, u, v)), c, p, u, v);
}

SEDots* SEDots::Create() {
    return OSICreate<SEDots>();
}
void SEDots::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    // The dot test uses scaled coordinates, but the chosen sub-element is evaluated at the
    // original (u, v), so `scale` resizes the dots and not what fills them.
    pattern::Choose(*this, DotChoice(*this, u, v), c, w, u, v);
}
void SEDots::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    pattern::ChooseColour(*this, DotChoice(*this, u, v), c, p, u, v);
}

SEGradient* SEGradient::Create() {
    return OSICreate<SEGradient>();
}
void SEGradient::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    // Only v sets the factor; u is passed on for the sub-elements, which may vary with it.
    pattern::Blend(*this, 1, GradientFactor(*this, v), c, w, u, v);
}
void SEGradient::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    pattern::BlendColour(*this, 1, GradientFactor(*this, v), c, p, u, v);
}
