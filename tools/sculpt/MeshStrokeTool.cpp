// The stroke protocol of the recording mesh brushes.
#include "tools/sculpt/MeshStrokeTool.h"

#include "geometry/mesh/MeshHelpers.h"
#include "palettes/brush/BrushStroke.h"
#include "scene/document/Undo.h"
#include "scene/object/Object.h"

namespace {
// A press opens the stroke, each accepted drag lays its dabs on freshly projected view positions,
// and the release may lay the last ones and then stores the result in the keyframe. Only position
// brushes carry the view positions back and recompute normals; the other kinds leave the geometry
// alone.
constexpr int32_t kRedraw = kToolRedrawFull | kToolRedrawOthers;
} // namespace

// The grid lives for one event only: the next one projects the vertices again, which would leave
// the cells out of date.
void MeshStrokeTool::LayDabs(Object* mesh, const OSIMatrix& m) {
    BrushStroke* e = TheBrushStroke();
    OSIVector3 end{}, start{};
    bool front = true;
    BeginEvent(mesh, m);
    reach_.Clear();
    int32_t laid = 0;
    // Building costs a full walk, which a lone dab would not repay. If Build fails, Reach() stays
    // null and the dabs go on over the whole mesh.
    while (e->NextDab(end, start, front)) {
        // The first dab walks the whole mesh; a second one in the same event builds the grid.
        if (laid++ == 1) (void)reach_.Build(mesh, e->size);
        ApplyDab(mesh, m, end, start, front);
    }
    reach_.Clear();
}

void MeshStrokeTool::Commit(Object* mesh) {
    // Each beeps itself without a keyframe now.
    switch (kind_) {
    case Kind::kPosition:
        (void)StoreVertexPositionsInKeyFrame(mesh);
        break;
    case Kind::kColour:
        (void)StoreVertexColoursInKeyFrame(mesh);
        break;
    case Kind::kTexture:
        (void)StoreVertexAttributesInKeyFrame(mesh);
        break;
    }
}

int32_t MeshStrokeTool::MouseDown(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    if (!e) return 0;
    e->BeginStroke(*c);
    RecordStrokeHeader(c);
    return 0;
}

int32_t MeshStrokeTool::MouseDrag(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    Object* mesh = c->object;
    if (!e || !mesh) return 0;
    const bool moves = kind_ == Kind::kPosition;
    if (moves) ClearVertexFlags(mesh);
    ProjectVertices(mesh, c->viewMatrix);
    // A refused step lays and records nothing and asks for no redraw.
    if (!e->PrepareStrokeStep(*c)) return 0;
    LayDabs(mesh, c->viewMatrix);
    if (moves) {
        UnprojectVertices(mesh, c->viewMatrix);
        RecomputeMeshNormals(mesh);
    }
    RecordStrokeContinue(c);
    return kRedraw;
}

int32_t MeshStrokeTool::MouseUp(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    Object* mesh = c->object;
    if (!e || !mesh) return 0;
    const bool moves = kind_ == Kind::kPosition;
    if (moves) ClearVertexFlags(mesh);
    if (ReleaseLaysDabs()) {
        ProjectVertices(mesh, c->viewMatrix);
        e->PrepareStrokeStepContinuous(*c);
        LayDabs(mesh, c->viewMatrix);
    }
    if (moves) {
        UnprojectVertices(mesh, c->viewMatrix);
        RecomputeMeshNormals(mesh);
    }
    // Runs even when the release lays no dabs, because the drags changed the mesh without storing
    // it.
    Commit(mesh);
    RecordStrokeEnd(c);
    return kRedraw;
}
