// The dab kernel of the height-map and morph brushes: at the surface under the dab, the
// view-aligned frame; each vertex weighed by the brush and its mask moves 10 x weight x relief
// away from the viewer (front) or toward it (the far-side delivery), with the relief (0..1)
// sampled where the vertex lies in the view.
#pragma once
#include "palettes/brush/BrushStroke.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/sculpt/MeshDabIndex.h"
#include "tools/sculpt/SculptBrushes.h"

template <class Relief>
void PressReliefDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach,
                    Relief&& relief) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    const float depth = front ? -10.0f : 10.0f;
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float s =
            e->StrengthAt(v->viewPosition) * float(double(v->colour >> 24) * 0.00392156862745098);
        const float w = relief(v->viewPosition) * s;
        if (w == 0.0f) return;
        v->viewPosition.z += w * depth;
        v->scratch = 1;
    });
}
