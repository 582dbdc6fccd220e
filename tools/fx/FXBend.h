// Three one-amount FX in the FX frame: bank (turns the mesh about the depth axis through the
// box centre), bend (bends the vertical centre line into an arc, the bottom kept in place) and
// taper (scales the width by a factor growing from the bottom to the top).
#pragma once
#include "tools/fx/FXParam.h"

class FXBank : public FXParam {
public:
    FXBank();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
};

class FXBend : public FXParam {
public:
    FXBend();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float height = 0.0f;
};

class FXTaper : public FXParam {
public:
    FXTaper();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float height = 0.0f;
};
