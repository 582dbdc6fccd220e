// Marble stripes and wood rings bent by noise, and the turbulence and twirl elements that
// evaluate their one sub-element at a moved position.
#pragma once
#include "materials/elements/CompositeElements.h"

// Declares two kinds of element that differ in what they do with a position. Marble and wood turn
// it into a band factor that blends their two sub-elements; turbulence and twirl turn it into
// another position, where their single sub-element is read. Evaluate and EvaluateColour of a class
// both go through its one helper, BandFactor or Displace, so both results follow the same pattern.
// The helpers are const and keep nothing between calls.
class SEMarble : public SE2SubsSclTrb {
public:
    static SEMarble* Create();
    int32_t GetTypeId() const override { return 5; }
    int32_t GetMenuIndex() const override { return 18; }
    OSIString GetName() const override { return "Marble"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    float BandFactor(float u, float v) const; // t0 at (u, v)
};

// Shares its base, and so its parameters and their defaults, with marble; the two differ in
// BandFactor.
class SEWood : public SE2SubsSclTrb {
public:
    static SEWood* Create();
    int32_t GetTypeId() const override { return 17; }
    int32_t GetMenuIndex() const override { return 19; }
    OSIString GetName() const override { return "Wood"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    // Runs from 0 at the edges of a ring to 1 in its middle.
    float BandFactor(float u, float v) const;
};

// A value of 0 leaves the position unmoved, and a larger one moves it further.
class SETurbulence : public SE1SubsVal {
public:
    static SETurbulence* Create();
    int32_t GetTypeId() const override { return 11; }
    int32_t GetMenuIndex() const override { return 26; }
    OSIString GetName() const override { return "Turbulence"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    void Displace(float u, float v, float* du, float* dv) const; // where the sub-element is read
};

// Here 0.5 is the neutral value, so a new twirl, which starts at 0.5, shows its sub-element
// undistorted; a value of 0 is a strong twist, not none.
class SETwirl : public SE1SubsVal {
public:
    static SETwirl* Create();
    int32_t GetTypeId() const override { return 12; }
    int32_t GetMenuIndex() const override { return 27; }
    OSIString GetName() const override { return "Twirl"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    // Sets both outputs on every path, also outside the circle where nothing turns, so callers may
    // pass uninitialised variables.
    void Displace(float u, float v, float* du, float* dv) const;
};
