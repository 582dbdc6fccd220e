// FXContrast: sharpens the mesh's radial profile about its box centre: each vertex moves along
// its ray towards the sphere through the innermost vertex or the one through the outermost,
// whichever side of the middle radius it lies on, by the amount (0 nothing, 1 all the way).
#pragma once
#include "tools/fx/FXParam0.h"

class FXContrast : public FXParam0 {
public:
    FXContrast();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float minRadius = 0.0f, maxRadius = 0.0f;
};
