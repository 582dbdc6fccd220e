// Sum, difference and product of two sub-elements, clamped to 0..1, and the mixer that blends
// two inputs by the grey level of a third.
#pragma once
#include "materials/elements/CompositeElements.h"

// Declares elements that do arithmetic on the results of their sub-elements. Each class adds only
// its identity and its two evaluations; the sub-elements, the amount and the reading, writing and
// copying come from the composite bases. Evaluate and EvaluateColour apply the same colour
// formula, so they have to be changed together.
class SEAdd : public SE2Subs {
public:
    static SEAdd* Create();
    // The type id and the menu index are separate numberings, 20 against 23 here, and cannot stand
    // in for each other.
    int32_t GetTypeId() const override { return 20; }
    int32_t GetMenuIndex() const override { return 23; }
    OSIString GetName() const override { return "Add"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
};

// Sub-element 0 is the one subtracted from, so swapping the two changes the result, unlike in the
// sum and the product.
class SESub : public SE2Subs {
public:
    static SESub* Create();
    int32_t GetTypeId() const override { return 21; }
    int32_t GetMenuIndex() const override { return 24; }
    OSIString GetName() const override { return "Sub"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
};

class SEMul : public SE2Subs {
public:
    static SEMul* Create();
    int32_t GetTypeId() const override { return 22; }
    int32_t GetMenuIndex() const override { return 25; }
    OSIString GetName() const override { return "Mul"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
};

// Sub-elements 0 and 1 are the inputs and 2 is the control. The base's default control is black,
// so a new mixer shows sub-element 0 until the control is replaced.
class SEMixer : public SE3SubsMix {
public:
    static SEMixer* Create();
    int32_t GetTypeId() const override { return 14; }
    int32_t GetMenuIndex() const override { return 21; }
    OSIString GetName() const override { return "Mixer"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
};
