// Two one-amount FX in the FX frame: shear (slants the mesh along x in proportion to each
// vertex's height above the box centre) and twirl (turns it about the depth axis through the
// box centre, by half a turn at the centre falling to nothing at the outermost vertex).
#pragma once
#include "tools/fx/FXParam.h"

class FXShear : public FXParam {
public:
    FXShear();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
};

class FXTwirl : public FXParam {
public:
    FXTwirl();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{}, centre{};
    float radius = 0.0f; // the largest distance from the depth axis, at least 0.00001
};
