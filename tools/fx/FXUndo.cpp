#include "tools/fx/FXUndo.h"

#include <cstdint>

#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"
#include "tools/fx/FXParam.h"
#include "tools/fx/FXStep.h"

namespace {
constexpr uint32_t kPositions = 0x20, kColours = 0x40, kUV = 0x80;

void CopyVertex(const MeshVertex* v, MeshKeyVertex* r) {
    r->x = v->position.x;
    r->y = v->position.y;
    r->z = v->position.z;
    r->colour = v->colour;
    r->u = v->u;
    r->v = v->v;
}

// a x 256 truncated toward zero; an edited step's amount far beyond 0..1 is held to what the
// word holds (the blend then runs beyond its ends, as the positions do).
int32_t ColourShare(float a) {
    const float k = a * 256.0f;
    if (k >= 2147483520.0f) return INT32_MAX;
    if (k <= -2147483648.0f) return INT32_MIN;
    return int32_t(k);
}

[[nodiscard]] OSIErr RecordKey(UndoStep& step, OSIType direction, Object* o, ObjectKF* key) {
    for (uint32_t mask : {kPositions, kColours, kUV}) {
        if (OSIErr err = step.Record(direction, o, kUndoChangeKey, key, mask)) return err;
    }
    return kOSINoErr;
}
} // namespace

FXUndo::FXUndo() {
    InitOrThrow("fxUN"_4cc, 0, 203, 33);
}

int32_t FXUndo::MouseDown(ToolContext* c) {
    redoKeyFrame.reset();
    undoKeyFrame.reset();
    Object* o = c->object;
    if (!o) return 0;
    const int32_t n = o->CountVertices(false);
    std::unique_ptr<MeshKF> redo(MeshKF::Create(n)), undo(MeshKF::Create(n));
    if (!redo || !undo) return 0;
    MeshKeyVertex* r = redo->records;
    MeshKeyVertex* u = undo->records;
    for (MeshVertex* v = o->vertices; v && r && u; v = v->next, r = r->next, u = u->next) {
        CopyVertex(v, r);
        CopyVertex(v, u);
    }
    // A step of another kind, or keys of another vertex count (which the keys refuse to read),
    // leaves nothing to blend.
    if (UndoReplayKeyFrameChanges(o, redo.get(), undo.get())) return 0;
    redoKeyFrame = std::move(redo);
    undoKeyFrame = std::move(undo);
    return 0;
}

int32_t FXUndo::MouseDrag(ToolContext* c) {
    Object* o = c->object;
    if (!o || !redoKeyFrame || !undoKeyFrame) return 0;
    Blend(o, c->currentUnit.x);
    return fxleaf::Renormal(o);
}

void FXUndo::Blend(Object* o, float a) const {
    const float b = 1.0f - a;
    const uint32_t k = uint32_t(ColourShare(a));
    const MeshKeyVertex* r = redoKeyFrame->records;
    const MeshKeyVertex* u = undoKeyFrame->records;
    for (MeshVertex* v = o->vertices; v && r && u; v = v->next, r = r->next, u = u->next) {
        v->position = {b * r->x + a * u->x, b * r->y + a * u->y, b * r->z + a * u->z};
        const uint32_t redBlue =
            (((u->colour & 0x00FF00FFu) * k + (r->colour & 0x00FF00FFu) * (256u - k)) >> 8) &
            0x00FF00FFu;
        const uint32_t green =
            (((u->colour & 0x0000FF00u) * k + (r->colour & 0x0000FF00u) * (256u - k)) >> 8) &
            0x0000FF00u;
        v->colour = (r->colour & 0xFF000000u) | redBlue | green;
        v->u = b * r->u + a * u->u;
        v->v = b * r->v + a * u->v;
    }
}

int32_t FXUndo::MouseUp(ToolContext* c) {
    Object* o = c->object;
    const Project* project = Project::Instance();
    ObjectKF* key = o ? o->FindKeyFrameAt(project ? project->currentTime : 0.0f) : nullptr;
    auto* meshKey = dynamic_cast<MeshKF*>(key);
    if (redoKeyFrame && undoKeyFrame && meshKey) {
        UndoStep step;
        OSIErr err = step.Begin();
        if (!err) err = RecordKey(step, kUndoDirection, o, key);
        if (!err) err = step.Changing();
        if (!err) {
            MeshKeyVertex* r = meshKey->records;
            for (MeshVertex* v = o->vertices; v && r; v = v->next, r = r->next)
                CopyVertex(v, r);
            err = RecordKey(step, kRedoDirection, o, key);
        }
        if (!err) err = step.End();
        if (err) {
            // Not kept (the journal says why): the key comes back from the step, the mesh to
            // where the drag began.
            step.Cancel();
            Blend(o, 0.0f);
            (void)fxleaf::Renormal(o);
        }
    }
    redoKeyFrame.reset();
    undoKeyFrame.reset();
    FXRecordStep(*this, c); // recorded even when nothing was stored
    return kToolRedrawOthers | kToolRedrawFull;
}
