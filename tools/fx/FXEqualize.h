// Two FX without options, in object space: equalize (moves each vertex along its ray from the
// box centre towards the middle of the smallest and largest distance, so the mesh grows round)
// and paint material (blends the vertex colours towards the object's material colour channel,
// sampled at each vertex and at the middles of its faces at the press).
#pragma once
#include <vector>

#include "tools/fx/FXParam0.h"

class FXEqualize : public FXParam0 {
public:
    FXEqualize();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    OSIVector3 boundsMin{}, boundsMax{};
    float minDistance = 0.0f, maxDistance = 0.0f;
};

class FXPaintMaterial : public FXParam0 {
public:
    FXPaintMaterial();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    // Commits the colours.
    int32_t MouseUp(ToolContext* context) override;
    // One colour word per vertex in list order, the mask byte of its saved colour kept; none
    // when the object has no material (the drag then keeps every colour).
    void ComputeMaterialColours(Object* object);
    std::vector<uint32_t> materialColours;
};
