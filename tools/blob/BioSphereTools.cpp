// The blob tools' base (acceptance, handles, picking, the view plane through the object) and
// the select, add, move and numeric tools.
#include "tools/blob/BioSphereTools.h"

#include <cmath>

#include "app/desk/ErrorReport.h"
#include "app/infowin/BioSphereInfo.h"
#include "app/tools/ToolRegistry.h"
#include "app/tools/ToolViewRay.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/blob/BioSphereKF.h"
#include "platform/app/OSIMain.h"
#include "platform/draw/OSIContext.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"

namespace {
// Gives the blob tools their common ground and implements selecting, adding, moving and numeric
// editing. HandlePoints decides where a blob's handle lies for a given kind; picking and drawing
// both go through it, so what is seen is what can be hit. Bit 0 of a blob's selected field is the
// lasting selection and kHeld marks a blob for one drag only. The add tool keeps an undo step open
// from press to release, while the move tool stores the object in its keyframe at the release.
constexpr int32_t kNames = 210;
constexpr int32_t kRedrawFull = kToolRedrawFull | kToolRedrawOthers;
constexpr int32_t kRedrawQuick = kToolRedrawQuick | kToolRedrawOthers;
constexpr uint32_t kHeld = 0x2; // the blob a drag holds

float Now() {
    // Without a project the time is taken as 0.
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}

BioSphere* Blob(ToolContext* c) {
    return static_cast<BioSphere*>(c->object);
}
} // namespace

// ---- Base ----

int32_t BasicBioSphereTool::AcceptsObject(Object* object) {
    if (!object || !object->FindKeyFrameAt(Now())) return 0;
    // Blob casts without a check, so the mouse methods rely on this type test having passed. The
    // object also needs a keyframe at the current time, its edit polygonizer and its edit grid.
    if (object->GetType() != "BSPH"_4cc) return 0;
    const auto* b = static_cast<BioSphere*>(object);
    return b->editPolygonizer && b->editGrid ? 1 : 0;
}

// Both results are in object space, though radius, energy and oblateness are laid off along view
// x, so those handles stay horizontal on screen however the object is turned. It returns false
// only when the view matrix has no inverse, and then leaves centre and handle unset.
bool BasicBioSphereTool::HandlePoints(const OvalElement& blob, const OSIMatrix& m, int32_t kind,
                                      OSIVector3& centre, OSIVector3& handle) {
    const OSIVector3 c = blob.centre;
    float along = 0.0f; // view units along view x
    switch (kind) {
    case kRadius:
        // The three factors undo the scales of the drag tools: radius 400, energy 10 and
        // oblateness 5 each lie 100 view units from the centre. A negative energy puts the handle
        // to the left.
        along = blob.radius * 100.0f * 0.0025f;
        break;
    case kEnergy:
        along = blob.energy * 100.0f * 0.1f;
        break;
    case kOblateness:
        along = blob.oblateness * 100.0f * 0.2f;
        break;
    case kDirection:
        centre = c;
        handle = {c.x + blob.direction.x * 50.0f, c.y + blob.direction.y * 50.0f,
                  c.z + blob.direction.z * 50.0f};
        return true;
    default:
        centre = handle = c;
        return true;
    }
    OSIMatrix inverse;
    if (!ToolMatrixInverse(m, &inverse)) return false;
    OSIVector3 q = MatrixTransformPoint(m, c);
    q.x += along;
    centre = c;
    handle = MatrixTransformPoint(inverse, q);
    return true;
}

OvalElement* BasicBioSphereTool::PickElement(BioSphere* object, const OSIMatrix& m,
                                             const OSIVector3& point, int32_t kind) {
    // Distances are compared squared, in view x and y only, so depth plays no part. A handle
    // exactly 8 units away is missed, and of two equally near the first in the list wins.
    float best = 64.0f; // 8 view units
    OvalElement* pick = nullptr;
    for (OvalElement* e = object->elements; e; e = e->next) {
        OSIVector3 centre, handle;
        if (!HandlePoints(*e, m, kind, centre, handle)) continue;
        const OSIVector3 h = MatrixTransformPoint(m, handle);
        const float d = (point.x - h.x) * (point.x - h.x) + (point.y - h.y) * (point.y - h.y);
        if (d < best) {
            best = d;
            pick = e;
        }
    }
    return pick;
}

bool BasicBioSphereTool::ViewPointToObject(OSIVector3& out, const OSIMatrix& m,
                                           const OSIVector3& point) {
    OSIMatrix inverse;
    if (!ToolMatrixInverse(m, &inverse)) return false;
    // The point is placed at the view depth of the object's origin, whatever depth the caller
    // passes. Callers must test the result, since out is already written when the finite check
    // fails.
    const float z = MatrixTransformPoint(m, {0.0f, 0.0f, 0.0f}).z;
    out = MatrixTransformPoint(inverse, {point.x, point.y, z});
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

void BasicBioSphereTool::DrawFeedback(OSIContext* context, ToolContext* c) {
    if (!context || !AcceptsObject(c->object)) return;
    const OSIMatrix& m = c->viewMatrix;
    const int32_t kind = HandleKind();
    // With the depth test off, handles inside or behind the surface stay visible.
    context->SetDepthTest(false);
    // The context draws in view space: every point goes through the view matrix here.
    for (const OvalElement* e = Blob(c)->elements; e; e = e->next) {
        OSIVector3 centre, handle;
        if (!HandlePoints(*e, m, kind, centre, handle)) continue;
        const OSIVector3 cv = MatrixTransformPoint(m, centre);
        const OSIVector3 hv = MatrixTransformPoint(m, handle);
        // Any bit counts, so selected and held blobs are both drawn red and the rest black.
        const float shade = e->selected != 0 ? 1.0f : 0.0f;
        context->Color(shade, 0.0f, 0.0f, 1.0f);
        // For the centre kind both points coincide, so the single cube below is enough.
        if (kind != kCentre) {
            const float at[3] = {cv.x, cv.y, cv.z};
            context->DrawCube(at, 2.0f);
            context->Begin(OSIContext::kLines);
            context->Vertex(cv.x, cv.y, cv.z);
            context->Vertex(hv.x, hv.y, hv.z);
            context->End();
        }
        const float tip[3] = {hv.x, hv.y, hv.z};
        context->DrawCube(tip, 3.0f);
    }
}

// ---- Select ----

BioSphereSelectTool::BioSphereSelectTool() {
    InitOrThrow("bsSE"_4cc, 3900, kNames, 0);
}

int32_t BioSphereSelectTool::MouseDown(ToolContext* c) {
    BioSphere* b = Blob(c);
    if (OvalElement* e = PickElement(b, c->viewMatrix, c->currentPlanePoint, kCentre)) {
        // Only this blob's bit flips, so repeated clicks build up a selection or take blobs out of
        // it one at a time.
        e->selected ^= 1;
        return kRedrawFull;
    }
    bool any = false;
    for (OvalElement* e = b->elements; e; e = e->next) {
        // Noted before the clearing, so a miss with nothing selected neither beeps nor redraws.
        any = any || e->selected != 0;
        e->selected = 0;
    }
    if (!any) return 0;
    OSIBeep();
    return kRedrawFull;
}

// ---- Add ----

BioSphereAddTool::BioSphereAddTool() {
    InitOrThrow("bsAD"_4cc, 3901, kNames, 1);
}

void BioSphereAddTool::FinishStep() {
    BioSphere* b = stepObject_;
    // Cleared first, so the step is closed only once, whether the release, the next press or
    // Deactivate gets here.
    stepObject_ = nullptr;
    // A step not kept (the journal says why) puts the blobs back as they were at the press.
    OSIErr err = UndoRecord(kRedoDirection, b, kUndoDeleteAllKeys, nullptr, 0xFFFFFFFFu);
    // The redo records repeat the kinds and order of the undo records made at the press. They are
    // taken only now because the drag changes the new blob's centre and radius until the release.
    if (!err) err = UndoRecord(kRedoDirection, b, kUndoChange, nullptr, kChunkKeyFrame);
    if (!err) err = UndoEnd();
    if (err) {
        (void)UndoCancel();
        b->Repolygonize();
    }
}

int32_t BioSphereAddTool::Deactivate() {
    // Changing tools in mid-drag would otherwise leave the undo step open.
    if (stepObject_) FinishStep();
    adding = false;
    return BasicBioSphereTool::Deactivate();
}

int32_t BioSphereAddTool::MouseDown(ToolContext* c) {
    // A press whose release never came would otherwise leave its blob without an undo level.
    if (stepObject_) FinishStep();
    adding = false;
    BioSphere* b = Blob(c);
    // The step stays open until the release (FinishStep); one the journal cannot keep refuses
    // the press.
    if (UndoBegin()) return 0;
    // The old state must be recorded and flushed before AddElement changes the blobs; if any of
    // the three calls fails, the step is cancelled with no blob added.
    if (UndoRecord(kUndoDirection, b, kUndoDeleteAllKeys, nullptr, 0xFFFFFFFFu) ||
        UndoRecord(kUndoDirection, b, kUndoChange, nullptr, kChunkKeyFrame) || UndoFlush()) {
        (void)UndoCancel();
        return 0;
    }
    if (OSIErr err = b->AddElement()) {
        (void)UndoCancel();
        ReportError(err);
        return 0;
    }
    // Set only after the blob exists, so a press that failed above leaves no step for FinishStep
    // to close.
    stepObject_ = b;
    if (!ViewPointToObject(newCentre, c->viewMatrix, c->currentPlanePoint))
        newCentre = {0.0f, 0.0f, 0.0f};
    adding = true;
    return 0;
}

int32_t BioSphereAddTool::MouseDrag(ToolContext* c) {
    if (!adding) return 0;
    BioSphere* b = Blob(c);
    OSIVector3 p;
    if (!ViewPointToObject(p, c->viewMatrix, c->currentPlanePoint)) return 0;
    radiusVector = {p.x - newCentre.x, p.y - newCentre.y, p.z - newCentre.z};
    // The radius is the distance in object space from the press to the mouse: an offset of (30,
    // 40, 0) gives 50. It is limited to 400, the upper end of the radius tool's scale.
    float r = std::sqrt(radiusVector.x * radiusVector.x + radiusVector.y * radiusVector.y +
                        radiusVector.z * radiusVector.z);
    if (!(r >= 0.0f)) r = 0.0f;
    if (r > 400.0f) r = 400.0f;
    // Writes to the head of a list, so it counts on AddElement having put the new blob first in
    // the object and in each keyframe. Writing the keyframes too gives the blob the same centre
    // and radius at every key.
    auto set = [&](OvalElement* e) {
        if (!e) return;
        e->centre = newCentre;
        e->radius = r;
    };
    set(b->elements);
    for (ObjectKF* k = b->KeyFrames(); k; k = k->next)
        set(static_cast<BioSphereKF*>(k)->elements);
    b->Repolygonize();
    return kRedrawFull;
}

int32_t BioSphereAddTool::MouseUp(ToolContext*) {
    if (adding && stepObject_) FinishStep();
    adding = false;
    return kRedrawFull;
}

// ---- Move ----

BioSphereMoveTool::BioSphereMoveTool() {
    InitOrThrow("bsMO"_4cc, 3902, kNames, 2);
}

int32_t BioSphereMoveTool::MouseDown(ToolContext* c) {
    BioSphere* b = Blob(c);
    // When something is already selected, no blob is picked: a press on an unselected blob still
    // drags the selection and leaves that blob where it is.
    for (const OvalElement* e = b->elements; e; e = e->next)
        if (e->selected != 0) return 0; // the drag moves the selection
    if (OvalElement* e = PickElement(b, c->viewMatrix, c->currentPlanePoint, kCentre)) {
        e->selected |= kHeld;
        return kRedrawQuick;
    }
    return 0;
}

int32_t BioSphereMoveTool::MouseDrag(ToolContext* c) {
    BioSphere* b = Blob(c);
    const OSIMatrix& m = c->viewMatrix;
    OSIMatrix inverse;
    if (!ToolMatrixInverse(m, &inverse)) return 0;
    // The offset since the previous mouse event, added to each centre in view space, so the blobs
    // follow the mouse across the screen and keep their distances from one another.
    const OSIVector3 d{c->currentPlanePoint.x - c->previousPlanePoint.x,
                       c->currentPlanePoint.y - c->previousPlanePoint.y,
                       c->currentPlanePoint.z - c->previousPlanePoint.z};
    for (OvalElement* e = b->elements; e; e = e->next) {
        // Takes in both the selected blobs and one merely held by this press.
        if (e->selected == 0) continue;
        OSIVector3 q = MatrixTransformPoint(m, e->centre);
        q = {q.x + d.x, q.y + d.y, q.z + d.z};
        e->centre = MatrixTransformPoint(inverse, q);
    }
    b->Repolygonize();
    return kRedrawQuick;
}

int32_t BioSphereMoveTool::MouseUp(ToolContext* c) {
    BioSphere* b = Blob(c);
    // Keeps bit 0 and drops the hold, so a blob picked up just for this drag does not end up
    // selected.
    for (OvalElement* e = b->elements; e; e = e->next)
        e->selected &= 1;
    (void)StoreObjectInKeyFrame(b); // reported by the journal
    return kRedrawFull;
}

// ---- Numeric ----

BioSphereNumericTool::BioSphereNumericTool() {
    InitOrThrow("bsNU"_4cc, 3907, kNames, 7);
}

int32_t BioSphereNumericTool::MouseDown(ToolContext* c) {
    BioSphere* b = Blob(c);
    // A press that misses every blob centre opens nothing.
    if (OvalElement* e = PickElement(b, c->viewMatrix, c->currentPlanePoint, kCentre))
        (void)BioSphereElementInfo::Create(b, e); // null when it cannot be built
    return 0;
}

void RegisterBioSphereTools() {
    // Each code must equal the one the tool's constructor gives InitOrThrow; replay looks tools up
    // by the code in the task file, so changing one breaks recorded steps.
    RegisterToolClass<BioSphereSelectTool>("bsSE"_4cc);
    RegisterToolClass<BioSphereAddTool>("bsAD"_4cc);
    RegisterToolClass<BioSphereMoveTool>("bsMO"_4cc);
    RegisterToolClass<BioSphereRadiusTool>("bsRA"_4cc);
    RegisterToolClass<BioSphereEnergyTool>("bsEN"_4cc);
    RegisterToolClass<BioSphereOblatenessTool>("bsOB"_4cc);
    RegisterToolClass<BioSphereDirectionTool>("bsDI"_4cc);
    RegisterToolClass<BioSphereNumericTool>("bsNU"_4cc);
}
