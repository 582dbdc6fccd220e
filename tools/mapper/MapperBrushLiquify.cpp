// The liquify brush.
#include "tools/mapper/MapperBrushLiquify.h"

#include "palettes/brush/BrushStroke.h"
#include "scene/object/Object.h"
#include "tools/sculpt/SculptBrushes.h"

MapperBrushLiquify::MapperBrushLiquify() {
    InitOrThrow("mpLQ"_4cc, 3700, 207, 0);
}

int32_t MapperBrushLiquify::MouseDown(ToolContext* c) {
    dragCount = 0;
    return TextureBrushTool::MouseDown(c);
}

int32_t MapperBrushLiquify::MouseDrag(ToolContext* c) {
    if (dragCount == 0) {
        // The drag sent with the press: recorded, nothing laid.
        RecordStrokeContinue(c);
        ++dragCount;
        return kToolRedrawFull | kToolRedrawOthers;
    }
    const int32_t result = TextureBrushTool::MouseDrag(c);
    if (result) ++dragCount;
    return result;
}

void MapperBrushLiquify::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& end,
                                  const OSIVector3& start, bool front) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, end, front, Reach())) return;
    // 200 view units of movement at weight 1 move u or v by -1: the texture follows the mouse.
    const float dx = (end.x - start.x) / -200.0f;
    const float dy = (end.y - start.y) / -200.0f;
    ForEachVertexInReach(mesh, Reach(), *e, [&](MeshVertex* v) {
        const float w = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (w == 0.0f) return;
        v->u += w * dx;
        v->v += w * dy;
    });
}
