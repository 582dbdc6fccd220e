// Four one-amount FX: bulge (swells or pinches about the vertical axis, most at mid-height),
// twist (turns about the vertical axis by an angle growing with the height), noise (pushes
// each vertex along its normal by a repeatable random amount) and button (a bell-shaped bump
// along the depth axis). All in the FX frame; noise moves the vertices in object space.
#pragma once
#include "tools/fx/FXParam.h"

class FXBulge : public FXParam {
public:
    FXBulge();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float height = 0.0f;
};

class FXTwist : public FXParam {
public:
    FXTwist();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{}, centre{};
    float height = 0.0f;
};

// Vertex i draws entry i of the shared random table, whatever else draws from it, so the
// relief is the same in every drag and every replay of a mesh.
class FXNoise : public FXParam {
public:
    FXNoise();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
};

class FXButton : public FXParam {
public:
    FXButton();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float falloff = 0.0f; // ln 0.01 over the largest squared distance from the depth axis
};
