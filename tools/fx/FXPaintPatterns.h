// The five colour patterns: clouds (the turbulence of the position in the press box), gradient
// (upwards along the FX frame's y axis), marble (the pattern colour but for thin bands where
// the turbulence crosses 0.5), veins (those bands only) and noise (vertex i weighted by entry i
// of the random table). Each drag recomputes every colour from the saved ones.
#pragma once
#include "tools/fx/FXParamColor.h"

// The leaves that measure the mesh in the FX frame at the press.
class FXBoundedPaint : public FXParamColor {
public:
    int32_t MouseDown(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};

protected:
    // Each vertex's saved position in the frame, normalised to the press box (each extent at
    // least 0.01), and the pattern value f(q) there.
    template <class Pattern> int32_t PaintInBox(ToolContext* context, Pattern&& f);
};

class FXPaintClouds : public FXBoundedPaint {
public:
    FXPaintClouds();
    int32_t MouseDrag(ToolContext* context) override;
};

class FXPaintGradient : public FXBoundedPaint {
public:
    FXPaintGradient();
    int32_t MouseDrag(ToolContext* context) override;
};

class FXPaintMarble : public FXBoundedPaint {
public:
    FXPaintMarble();
    int32_t MouseDrag(ToolContext* context) override;
};

class FXPaintVeins : public FXBoundedPaint {
public:
    FXPaintVeins();
    int32_t MouseDrag(ToolContext* context) override;
};

class FXPaintNoise : public FXParamColor {
public:
    FXPaintNoise();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
};

// The turbulence of the patterns at a normalised point: six octaves from 0.5 down, 0..0.984375.
float FXPatternTurbulence(const OSIVector3& q);
// |t - 0.5| x 20, at most 1: 0 on the band where the turbulence crosses 0.5.
float FXMarbleValue(float turbulence);
