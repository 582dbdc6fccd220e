// Two one-amount FX: belly (scales the width about the vertical centre line, most at
// mid-height with a bell-shaped fall towards top and bottom, in the FX frame) and normal
// displacement (moves each vertex along its undeformed normal by a share of the largest half
// size of the mesh's box in the FX frame, in object space).
#pragma once
#include "tools/fx/FXParam.h"

class FXBelly : public FXParam {
public:
    FXBelly();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float height = 0.0f;
};

class FXNormalDisplace : public FXParam {
public:
    FXNormalDisplace();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
};
