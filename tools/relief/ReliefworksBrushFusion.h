// The height-map brush: where the user strokes over the edited mesh it presses the grey levels
// of the height-image palette's image, which stands still over the view's 400-unit square, into
// the surface along the view's depth axis, by the brush weight and the vertex's mask weight.
#pragma once
#include "tools/sculpt/MeshStrokeTool.h"

class ReliefworksBrushFusion : public SculptBrushTool {
public:
    ReliefworksBrushFusion();
    // A mesh with a keyframe now, while the palette holds a picture.
    int32_t AcceptsObject(Object* object) override;
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

