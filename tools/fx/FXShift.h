// Four one-amount FX in the FX frame: push-pull (moves the mesh along the depth axis by up to
// 100 units whatever its size), radial shear (shifts mid-height sideways on a half-circle
// profile), scale (uniformly about the box centre) and bottle (widens or narrows towards the
// top with a bell-shaped fall towards the bottom).
#pragma once
#include "tools/fx/FXParam.h"

class FXPushPull : public FXParam {
public:
    FXPushPull();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
};

class FXRadialShear : public FXParam {
public:
    FXRadialShear();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float height = 0.0f;
};

class FXScale : public FXParam {
public:
    FXScale();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
};

class FXBottle : public FXParam {
public:
    FXBottle();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float height = 0.0f;
};
