// OSIFloatColor: the float colour of materials, lights, paint and the colour controls, with
// the in-place RGB <-> HSL conversions of the colour controls and mixers.
#pragma once

// No constructor on purpose: components are unset until assigned, so it stays an aggregate
// that callers fill with { r, g, b }.
struct OSIFloatColor {
    float r; // after RGBToHSL: hue 0..1
    float g; // after RGBToHSL: saturation 0..1
    float b; // after RGBToHSL: lightness 0..1

    void RGBToHSL();
    void HSLToRGB();
    // The colour dialog through a byte colour (each component x 255 truncated and clamped);
    // confirmed, each component becomes its byte / 255, cancelled, it stays unquantised.
    bool PickWithSystemDialog();

    bool operator==(const OSIFloatColor& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const OSIFloatColor& o) const { return !(*this == o); }
};
