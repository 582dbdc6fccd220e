// The liquify brush of the Mapper workspace: smears a mesh's texture coordinates along the
// stroke, each vertex's u, v moved with the mouse by the brush weight and its mask weight. The
// drag right after mouse down lays no dabs but is recorded, so a replay skips it alike.
#pragma once
#include <cstdint>

#include "tools/sculpt/MeshStrokeTool.h"

class MapperBrushLiquify : public TextureBrushTool {
public:
    MapperBrushLiquify();
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t UsesSnaps() override { return 0; }
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }

    // The bCON steps of the current stroke so far.
    int32_t dragCount = 0;

protected:
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& end, const OSIVector3& start,
                  bool front) override;
    bool ReleaseLaysDabs() override { return dragCount != 0; }
};
