// The Tin cage tools.
#include "tools/tin/TinTools.h"

#include <cmath>

#include "app/desk/ErrorReport.h"
#include "app/tools/ToolRegistry.h"
#include "app/tools/ToolViewRay.h"
#include "geometry/tin/Tin.h"
#include "platform/app/OSIMain.h"
#include "platform/draw/OSIContext.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"

namespace {
// Lets the user drag a Tin's cage vertices and split its cage faces. Both tools share
// BasicTinTool, which accepts a Tin with a keyframe at the current time and draws the cage edges.
// A move picks a vertex on the press, shifts it with each drag and stores the object in its
// keyframe on release. An insertion happens wholly in the press, between undo and redo records of
// the Tin.
constexpr int32_t kNames = 210; // the cage tools share the blob move tool's name and picture
constexpr int32_t kRedrawFull = kToolRedrawFull | kToolRedrawOthers;
constexpr int32_t kRedrawQuick = kToolRedrawQuick | kToolRedrawOthers;

// Time 0 stands in when there is no project.
float Now() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}

// The cast is unchecked, so the caller must already know that the object is a Tin. The cage itself
// may be null.
TinCage* CageOf(Object* object) {
    return static_cast<Tin*>(object)->cage;
}
} // namespace

int32_t BasicTinTool::AcceptsObject(Object* object) {
    if (!object || !object->FindKeyFrameAt(Now())) return 0;
    return object->GetType() == "TIN "_4cc ? 1 : 0;
}

void BasicTinTool::DrawFeedback(OSIContext* context, ToolContext* c) {
    // AcceptsObject has to come before CageOf, which would otherwise cast an object of another
    // type.
    if (!context || !AcceptsObject(c->object) || !CageOf(c->object)) return;
    context->Begin(OSIContext::kLines);
    context->Color(0.0f, 0.0f, 0.0f, 1.0f);
    for (const TinEdge* e = CageOf(c->object)->edges; e; e = e->next) {
        // An edge that lacks an end is skipped whole, since kLines takes its vertices in pairs and
        // a single one would shift the pairs after it.
        if (!e->first || !e->second) continue;
        const OSIVector3 a = MatrixTransformPoint(c->viewMatrix, e->first->position);
        const OSIVector3 b = MatrixTransformPoint(c->viewMatrix, e->second->position);
        context->Vertex(a.x, a.y, a.z);
        context->Vertex(b.x, b.y, b.z);
    }
    context->End();
}

TinVertex* BasicTinTool::PickCageVertex(Object* object, const OSIMatrix& m,
                                        const OSIVector3& point) {
    TinCage* cage = object ? CageOf(object) : nullptr;
    if (!cage) return nullptr;
    // Compared with a squared distance, so a vertex exactly 8 units away is not picked. An offset
    // of (3, 4) gives 25 and passes; (6, 6) gives 72 and fails.
    float best = 64.0f; // 8 view units
    TinVertex* pick = nullptr;
    for (TinVertex* v = cage->vertices; v; v = v->next) {
        const OSIVector3 q = MatrixTransformPoint(m, v->position);
        const float d = (point.x - q.x) * (point.x - q.x) + (point.y - q.y) * (point.y - q.y);
        if (d < best) {
            best = d;
            pick = v;
        }
    }
    return pick;
}

// ---- Move ----

TinMoveTool::TinMoveTool() {
    InitOrThrow("tiMO"_4cc, 3902, kNames, 2);
}

int32_t TinMoveTool::MouseDown(ToolContext* c) {
    // A miss stores null, which drops the vertex of the previous stroke and turns the following
    // drag and release into no edit.
    dragVertex = PickCageVertex(c->object, c->viewMatrix, c->currentPlanePoint);
    if (!dragVertex) return 0;
    OSIBeep();
    return kRedrawQuick;
}

// Carries the vertex into view space, adds the mouse step there and brings it back through the
// inverse. If the view matrix doubles lengths, a step of 10 view units moves the vertex 5 object
// units.
int32_t TinMoveTool::MouseDrag(ToolContext* c) {
    if (!dragVertex) return 0;
    const OSIMatrix& m = c->viewMatrix;
    OSIMatrix inverse;
    // A matrix without a usable inverse would write NaN into the cage.
    if (!ToolMatrixInverse(m, &inverse)) return 0;
    // The step since the last event, not the mouse position itself, so a vertex picked a little
    // off its centre does not jump to the pointer.
    const OSIVector3 d{c->currentPlanePoint.x - c->previousPlanePoint.x,
                       c->currentPlanePoint.y - c->previousPlanePoint.y,
                       c->currentPlanePoint.z - c->previousPlanePoint.z};
    OSIVector3 q = MatrixTransformPoint(m, dragVertex->position);
    q = {q.x + d.x, q.y + d.y, q.z + d.z};
    const OSIVector3 p = MatrixTransformPoint(inverse, q);
    // Checked before the write, so a bad result leaves the vertex where it was.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return 0;
    dragVertex->position = p;
    // The object is rebuilt from the cage just changed, before the redraw shows it.
    c->object->Regenerate();
    return kRedrawQuick;
}

int32_t TinMoveTool::MouseUp(ToolContext* c) {
    // Without this the Tin's next evaluation would put the keyframes' cage back.
    if (dragVertex) (void)StoreObjectInKeyFrame(c->object); // reported by the journal
    return kRedrawFull;
}

// ---- Insert ----

TinInsertVertex::TinInsertVertex() {
    InitOrThrow("tiIV"_4cc, 3902, kNames, 2);
}

bool TinInsertVertex::BuildPickRay(ToolContext* c, OSIRay* ray) {
    return ToolViewRay(c->viewMatrix, c->currentPlanePoint, ray);
}

// Casts without a check and so depends on AcceptsObject having passed the object. The cage is
// tested here because acceptance does not look at it.
int32_t TinInsertVertex::MouseDown(ToolContext* c) {
    auto* tin = static_cast<Tin*>(c->object);
    OSIRay ray;
    if (!tin->cage || !BuildPickRay(c, &ray)) return kRedrawFull;
    float a = 0.0f, b = 0.0f;
    TinFace* face = tin->cage->PickFace(ray, &a, &b);
    if (!face) return kRedrawFull;
    // The whole Tin on both sides: its keyframes (each gains the vertex) and its cage.
    constexpr uint32_t kChunks = kChunkKeyFrame | kTinChunkCage;
    // A step the journal cannot keep (it says why) leaves the Tin as it was.
    UndoStep step;
    // The old state has to be recorded before the insertion. The chain stops at the first call
    // that fails, and up to here the Tin has not been touched.
    if (step.Begin() ||
        step.Record(kUndoDirection, tin, kUndoDeleteAllKeys, nullptr, 0xFFFFFFFFu) ||
        step.Record(kUndoDirection, tin, kUndoChange, nullptr, kChunks) || step.Changing())
        return kRedrawFull;
    if (OSIErr err = tin->InsertCageVertex(face, a, b)) {
        step.Cancel(); // whatever the insertion did is put back
        ReportError(err);
        return kRedrawFull;
    }
    // The step is ended only when both redo records were kept.
    if (!step.Record(kRedoDirection, tin, kUndoDeleteAllKeys, nullptr, 0xFFFFFFFFu) &&
        !step.Record(kRedoDirection, tin, kUndoChange, nullptr, kChunks))
        (void)step.End();
    return kRedrawFull;
}

void RegisterTinTools() {
    // Both codes match those the constructors pass to InitOrThrow.
    RegisterToolClass<TinMoveTool>("tiMO"_4cc);
    RegisterToolClass<TinInsertVertex>("tiIV"_4cc);
}
