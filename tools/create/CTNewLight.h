// The light creation tools: the press makes the light where the pointer meets the view's work
// plane and keys it, the drag aims it (parallel, spot) or carries it along (radial), the
// release keys the final placement and records the creation as one undo step. The selection is
// left alone and no key frame is asked for.
#pragma once
#include "tools/create/CT.h"

class Light;

class CTNewLight : public CT {
public:
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;

    Light* light = nullptr; // the light of the gesture under way; the scene owns it

protected:
    CTNewLight() = default;
    // The new light at the end of the root list, or null.
    virtual Light* MakeLight() = 0;
    // Where a drag puts the light: the target by default.
    virtual void Follow(const OSIVector3& point);
};

class CTNewLightParallel : public CTNewLight {
public:
    CTNewLightParallel();

protected:
    Light* MakeLight() override;
};

class CTNewLightRadial : public CTNewLight {
public:
    CTNewLightRadial();

protected:
    Light* MakeLight() override;
    // The position and the target both.
    void Follow(const OSIVector3& point) override;
};

class CTNewLightSpot : public CTNewLight {
public:
    CTNewLightSpot();

protected:
    Light* MakeLight() override;
};
