// SEPIP: one element tree shown inside a rectangle of (u, v), stretched over the rectangle, and
// another everywhere else. Its chunk is the composite scheme with the four bounds as scalars.
#pragma once
#include "materials/elements/CompositeElements.h"

class SEPIP : public SEComposite {
public:
    SEPIP();
    static SEPIP* Create();

    int32_t GetTypeId() const override { return 15; }
    int32_t GetMenuIndex() const override { return 22; }
    OSIString GetName() const override { return "PIP"; }
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;

    // The element shown at (u, v) and the coordinates it is evaluated at.
    const ShaderElement* Choose(float u, float v, float* su, float* sv) const;

    // Sub-element 0 shows outside the rectangle, 1 inside. The bounds are not ordered: a
    // rectangle given backwards shows the inside mirrored.
    float top = 0.1f;
    float left = 0.1f;
    float bottom = 0.4f;
    float right = 0.4f;

protected:
    int32_t ScalarCount() const override { return 4; }
    void* Scalar(int32_t i) override;
};
