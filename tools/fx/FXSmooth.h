// Three FX without options, in object space: smooth (pulls each vertex towards the mean of its
// neighbours), smooth paint (the same with the colours) and centre (moves the mesh so that its
// box centre comes onto the object's origin). The frame is only recorded with the step.
#pragma once
#include "tools/fx/FXParam0.h"

class FXSmooth : public FXParam0 {
public:
    FXSmooth();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
};

class FXSmoothPaint : public FXParam0 {
public:
    FXSmoothPaint();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    // Commits the colours.
    int32_t MouseUp(ToolContext* context) override;
};

class FXCenter : public FXParam0 {
public:
    FXCenter();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
};
