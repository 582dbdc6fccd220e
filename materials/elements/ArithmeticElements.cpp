// Evaluation of the sum, difference, product and mixer elements.
#include "materials/elements/ArithmeticElements.h"

namespace {
// Computes the colour and paint weight of elements that combine their sub-elements arithmetically.
// The sum, difference and product share two templates, which evaluate sub-elements 0 and 1 at the
// same point, apply the operator channel by channel, scale by amount and clamp to 0..1. The mixer
// evaluates three sub-elements and blends without a clamp. EvaluateColour is the second path: it
// hands a painted colour down the tree and yields no weight.
float Clamp01(float x) {
    if (x > 1.0f) return 1.0f;
    if (x < 0.0f) return 0.0f;
    return x; // NaN passes through unchanged
}

struct AddOp {
    static float Apply(float a, float b) { return a + b; }
};
struct SubOp {
    static float Apply(float a, float b) { return a - b; }
};
struct MulOp {
    static float Apply(float a, float b) { return a * b; }
};

// The amount is applied before the clamp: 0.8 + 0.7 at amount 0.5 gives 0.75, where clamping the
// sum first would give 0.5.
template <class Op>
void Combine(const SEComposite& e, OSIFloatColor* c, float* w, float u, float v) {
    OSIFloatColor a, b;
    float aw = 0.0f, bw = 0.0f;
    e.Sub(0)->Evaluate(&a, &aw, u, v);
    e.Sub(1)->Evaluate(&b, &bw, u, v);
    const float k = e.amount;
    *c = {Clamp01(Op::Apply(a.r, b.r) * k), Clamp01(Op::Apply(a.g, b.g) * k),
          Clamp01(Op::Apply(a.b, b.b) * k)};
    *w = Clamp01(Op::Apply(aw, bw) * k);
}

// Keeps the colour formula of Combine, so a change to one belongs in the other. Both sub-elements
// get the same painted colour p.
template <class Op>
void CombineColour(const SEComposite& e, OSIFloatColor* c, const OSIFloatColor& p, float u,
                   float v) {
    OSIFloatColor a, b;
    e.Sub(0)->EvaluateColour(&a, p, u, v);
    e.Sub(1)->EvaluateColour(&b, p, u, v);
    const float k = e.amount;
    *c = {Clamp01(Op::Apply(a.r, b.r) * k), Clamp01(Op::Apply(a.g, b.g) * k),
          Clamp01(Op::Apply(a.b, b.b) * k)};
}
} // namespace

SEAdd* SEAdd::Create() {
    return OSICreate<SEAdd>();
}
void SEAdd::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    Combine<AddOp>(*this, c, w, u, v);
}
void SEAdd::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    CombineColour<AddOp>(*this, c, p, u, v);
}

SESub* SESub::Create() {
    return OSICreate<SESub>();
}
void SESub::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    Combine<SubOp>(*this, c, w, u, v);
}
void SESub::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    CombineColour<SubOp>(*this, c, p, u, v);
}

SEMul* SEMul::Create() {
    return OSICreate<SEMul>();
}
void SEMul::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    Combine<MulOp>(*this, c, w, u, v);
}
void SEMul::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    CombineColour<MulOp>(*this, c, p, u, v);
}

SEMixer* SEMixer::Create() {
    return OSICreate<SEMixer>();
}

void SEMixer::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    OSIFloatColor a, b, m;
    float aw = 0.0f, bw = 0.0f, mw = 0.0f;
    Sub(0)->Evaluate(&a, &aw, u, v);
    Sub(1)->Evaluate(&b, &bw, u, v);
    Sub(2)->Evaluate(&m, &mw, u, v);
    // Only the colour of sub-element 2 steers the mix; its weight mw does not enter the result.
    const float level = (m.r + m.g + m.b) * (1.0f / 3.0f);
    // The two factors add up to amount: level 0.25 and amount 0.8 give k2 = 0.2 and k1 = 0.6. A
    // black control therefore shows sub-element 0 alone, a white one sub-element 1.
    const float k1 = amount - level * amount, k2 = level * amount;
    *c = {k1 * a.r + k2 * b.r, k1 * a.g + k2 * b.g, k1 * a.b + k2 * b.b};
    *w = k1 * aw + k2 * bw;
}

void SEMixer::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    OSIFloatColor a, b, m;
    Sub(0)->EvaluateColour(&a, p, u, v);
    Sub(1)->EvaluateColour(&b, p, u, v);
    Sub(2)->EvaluateColour(&m, p, u, v);
    const float level = (m.r + m.g + m.b) * (1.0f / 3.0f);
    const float k1 = amount - level * amount, k2 = level * amount;
    *c = {k1 * a.r + k2 * b.r, k1 * a.g + k2 * b.g, k1 * a.b + k2 * b.b};
}
