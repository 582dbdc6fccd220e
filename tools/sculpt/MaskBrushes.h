// The mask brushes: mask, free and smooth the per-vertex mask weight (the top byte of the
// colour word) with the brush; one undo level per stroke, no recorded step.
#pragma once
#include "tools/sculpt/BasicMeshBrushTool.h"

class MaskBrushTool : public BasicMeshBrushTool {
public:
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    int32_t UsesSnaps() override { return 1; }

    // One dab: the frame at the surface under the dab, then the rule on every vertex.
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front);

protected:
    // The new weight of a vertex of weight a under strength s (not 0).
    virtual uint32_t NewWeight(const struct MeshVertex* v, uint32_t a, float s) = 0;

private:
    void LayDabs(ToolContext* c);
};

class MaskBrushMask : public MaskBrushTool {
public:
    MaskBrushMask();
    uint32_t NewWeight(const MeshVertex* v, uint32_t a, float s) override;
};

class MaskBrushUnMask : public MaskBrushTool {
public:
    MaskBrushUnMask();
    uint32_t NewWeight(const MeshVertex* v, uint32_t a, float s) override;
};

class MaskBrushSmooth : public MaskBrushTool {
public:
    MaskBrushSmooth();
    uint32_t NewWeight(const MeshVertex* v, uint32_t a, float s) override;
};

// Weight moves of the mask brushes (k = trunc(256 |s|), integer divisions).
uint32_t MaskTowardMasked(uint32_t a, int32_t k);
uint32_t MaskTowardFree(uint32_t a, int32_t k);
// The mean mask weight of the other corners over a vertex's face ring, (S / n - a) x 0.5;
// false for a vertex of no face.
bool MaskRingMean(const MeshVertex* v, float* mean);
// Replaces the mask byte of a colour word.
inline uint32_t WithMask(uint32_t colour, uint32_t weight) {
    return (colour & 0x00FFFFFFu) | (weight << 24);
}
