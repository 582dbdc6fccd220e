// The morph brush: where the user strokes over the edited mesh it presses the relief of the
// active morph target (the depth buffer of its thumbnail, standing still over the view's
// 400-unit square) into the surface along the view's depth axis. The nearest parts of the
// target push hardest; its background does not push at all.
#pragma once
#include "tools/sculpt/MeshStrokeTool.h"

class MorphBrushFusion : public SculptBrushTool {
public:
    MorphBrushFusion();
    // A mesh with a keyframe now, while the palette has an active target.
    int32_t AcceptsObject(Object* object) override;
    // The stroke's start, then the active target's depth range measured afresh.
    int32_t MouseDown(ToolContext* c) override;
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};
