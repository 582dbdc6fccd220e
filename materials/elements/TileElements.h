// Bricks laid in shifted courses and a checkerboard of square tiles, both with joints of
// adjustable width and softness between the tiles.
#pragma once
#include "materials/elements/CompositeElements.h"

class SEBricks : public SE3Subs {
public:
    SEBricks() { jointWidth = 0.09f; }
    static SEBricks* Create();
    int32_t GetTypeId() const override { return 9; }
    int32_t GetMenuIndex() const override { return 17; }
    OSIString GetName() const override { return "Bricks"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    // The tile's sub-element and its share k (1 on the tile, 0 in the joint) at (u, v).
    int32_t Tile(float u, float v, float* share) const;
};

class SECheckboard : public SE3Subs {
public:
    SECheckboard() { tileFlags |= kTileAlternate; }
    static SECheckboard* Create();
    int32_t GetTypeId() const override { return 3; }
    int32_t GetMenuIndex() const override { return 16; }
    OSIString GetName() const override { return "Checkboard"; }
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    int32_t Tile(float u, float v, float* share) const;
};
