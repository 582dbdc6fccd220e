// What the pattern elements share: blending their two sub-elements by a factor, or choosing
// one of them, and scaling the result by the amount. Sub-elements are evaluated at the
// element's own (u, v), the first before the second.
#pragma once
#include <cmath>

#include "materials/elements/CompositeElements.h"

namespace pattern {

inline float Frac(float x) {
    return x - std::floor(x);
}

// t = f x a; t x P + (a - t) x Q, P being sub-element `p` (0 or 1) and Q the other.
inline void Blend(const SEComposite& e, int p, float f, OSIFloatColor* c, float* w, float u,
                  float v) {
    OSIFloatColor s[2];
    float sw[2] = {0.0f, 0.0f};
    e.Sub(0)->Evaluate(&s[0], &sw[0], u, v);
    e.Sub(1)->Evaluate(&s[1], &sw[1], u, v);
    const OSIFloatColor& P = s[p];
    const OSIFloatColor& Q = s[1 - p];
    const float a = e.amount, t = f * a, rest = a - t;
    *c = {t * P.r + rest * Q.r, t * P.g + rest * Q.g, t * P.b + rest * Q.b};
    *w = t * sw[p] + rest * sw[1 - p];
}

inline void BlendColour(const SEComposite& e, int p, float f, OSIFloatColor* c,
                        const OSIFloatColor& painted, float u, float v) {
    OSIFloatColor s[2];
    e.Sub(0)->EvaluateColour(&s[0], painted, u, v);
    e.Sub(1)->EvaluateColour(&s[1], painted, u, v);
    const OSIFloatColor& P = s[p];
    const OSIFloatColor& Q = s[1 - p];
    const float a = e.amount, t = f * a, rest = a - t;
    *c = {t * P.r + rest * Q.r, t * P.g + rest * Q.g, t * P.b + rest * Q.b};
}

// Only sub-element k is evaluated; the result is scaled by the amount.
inline void Choose(const SEComposite& e, int k, OSIFloatColor* c, float* w, float u, float v) {
    e.Sub(k)->Evaluate(c, w, u, v);
    const float a = e.amount;
    *c = {c->r * a, c->g * a, c->b * a};
    *w *= a;
}

inline void ChooseColour(const SEComposite& e, int k, OSIFloatColor* c,
                         const OSIFloatColor& painted, float u, float v) {
    e.Sub(k)->EvaluateColour(c, painted, u, v);
    const float a = e.amount;
    *c = {c->r * a, c->g * a, c->b * a};
}

} // namespace pattern
