/*
 * Runs a mesh operation over the selection as one undoable press. MouseDown owns the step and
 * calls the tool's ApplyToMesh for each selected mesh; the tool either passes a kernel's result to
 * ReplaceMeshData or edits the mesh in place. Both ways keep one order: UNDO records, Changing,
 * the edit, REDO records. A failed record sets failed_, which stops the loop and keeps the step
 * from being ended, so the whole press is rolled back.
 */
#include "tools/create/CTMeshMan.h"

#include <utility>

#include "app/desk/ErrorReport.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshKF.h"
#include "scene/document/UndoStep.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/create/CTNewMesh.h"

namespace {
// Counts, face corners, mask weights, key frames and snap points.
constexpr uint32_t kReplaceChunks = 0x11114;
// One of the five bits set in kReplaceChunks (0x10 within 0x11114), used alone when only the
// normals are inverted.
constexpr uint32_t kFaceCornerChunk = 0x10;
constexpr uint16_t kDecimationOptions = 6006;
constexpr int32_t kKeepBorderControl = 100;
} // namespace

// Opens the step on demand, so a press that meets no mesh leaves no step behind. Outside a press
// step_ is null and the answer is kOSIErrOpen.
OSIErr CTMeshMan::Record(OSIType direction, Object* object, OSIType event, uint32_t mask) {
    OSIErr err = step_ ? step_->Open() : kOSIErrOpen;
    if (!err) err = step_->Record(direction, object, event, nullptr, mask);
    if (err) failed_ = true;
    return err;
}

OSIErr CTMeshMan::Changing() {
    OSIErr err = step_ ? step_->Changing() : kOSIErrOpen;
    if (err) failed_ = true;
    return err;
}

int32_t CTMeshMan::MouseDown(ToolContext* context) {
    if (PickOnPress(context->camera, context->pickRay)) InvalidateViews();
    if (!Object::SelectionList()) return 0;
    UndoStep step;
    step_ = &step;
    failed_ = false;
    for (Object* o = Object::SelectionList(); o && !failed_; o = o->GetNextSelected())
        if (o->GetType() == "MESH"_4cc) ApplyToMesh(o);
    if (!failed_ && step.IsOpen()) (void)step.End();
    // The step is a local of this call, so the pointer must not outlive it.
    step_ = nullptr;
    // A step not kept has put every mesh back when it went.
    ReleasePick();
    return kCTRedrawAll;
}

OSIErr CTMeshMan::RecordReplaceUndo(OSIType direction, Object* object) {
    // The key removal has to come first: the chunks recorded next bring key frames of their own,
    // which a later removal would wipe out.
    if (OSIErr err = Record(direction, object, kUndoDeleteAllKeys, 0)) return err;
    return Record(direction, object, kUndoChange, kReplaceChunks);
}

// Owns `result` from the call on, and every path deletes it. A null result or a failed key is
// reported without setting failed_, so the remaining selected meshes are still processed.
void CTMeshMan::ReplaceMeshData(Object* object, Mesh* result) {
    if (!result) {
        ReportError(kOSIErrMemory);
        return;
    }
    const float t = CurrentTime();
    if (OSIErr err = result->SetKeyFrameAt(t, kKeyPartsAll)) {
        delete result;
        ReportError(err);
        return;
    }
    // An unchecked cast that relies on the MESH test in MouseDown.
    auto* mesh = static_cast<Mesh*>(object);
    if (RecordReplaceUndo(kUndoDirection, mesh) || Changing()) {
        delete result;
        return;
    }
    mesh->TakeGeometryFrom(result);
    mesh->Update();
    (void)mesh->SetTime(t, kKeyPartsAll);
    NodeListFree(&mesh->snapPoints); // they named the old vertices
    delete result;
    (void)RecordReplaceUndo(kRedoDirection, mesh); // a failure ends the press
}

// ---- The tools ----

CTMeshManDecimation::CTMeshManDecimation() {
    InitOrThrow("ctHD"_4cc, 4280, 212, 38);
}

void CTMeshManDecimation::ApplyToMesh(Object* object) {
    ReplaceMeshData(object, DecimateMesh(object, keepBorder));
}

// The window gets the address of keepBorder, and ApplyToMesh reads the member afresh for each
// mesh.
int32_t CTMeshManDecimation::OpenOptions() {
    try {
        new CTNewMeshOptions(kDecimationOptions, {{kKeepBorderControl, 1, &keepBorder}});
    } catch (...) {
        // No window: the setting stays as it was.
    }
    return 0;
}

CTMeshManQuad::CTMeshManQuad() {
    InitOrThrow("ctHQ"_4cc, 4281, 212, 39);
}

void CTMeshManQuad::ApplyToMesh(Object* object) {
    ReplaceMeshData(object, SubdivideMesh(object));
}

CTMeshManWeld::CTMeshManWeld() {
    InitOrThrow("ctHW"_4cc, 4282, 212, 40);
}

void CTMeshManWeld::ApplyToMesh(Object* object) {
    ReplaceMeshData(object, WeldMesh(object));
}

CTMeshManExplode::CTMeshManExplode() {
    InitOrThrow("ctHE"_4cc, 4283, 212, 41);
}

void CTMeshManExplode::ApplyToMesh(Object* object) {
    ReplaceMeshData(object, ExplodeMesh(object));
}

CTMeshManInvertNormals::CTMeshManInvertNormals() {
    InitOrThrow("ctHI"_4cc, 4284, 212, 42);
}

void CTMeshManInvertNormals::ApplyToMesh(Object* object) {
    if (object->GetType() != "MESH"_4cc) return;
    if (Record(kUndoDirection, object, kUndoChange, kFaceCornerChunk) || Changing()) return;
    InvertMeshNormals(object);
    (void)Record(kRedoDirection, object, kUndoChange, kFaceCornerChunk); // a failure ends the press
    object->Update();
    (void)object->SetTime(CurrentTime(), kKeyPartsAll);
}

CTMeshManFixNormals::CTMeshManFixNormals() {
    InitOrThrow("ctHF"_4cc, 4285, 212, 43);
}

void CTMeshManFixNormals::ApplyToMesh(Object* object) {
    ReplaceMeshData(object, FixMeshNormals(object));
}

CTMeshManMirror::CTMeshManMirror() {
    InitOrThrow("ctHM"_4cc, 4286, 212, 55);
}

void CTMeshManMirror::ApplyToMesh(Object* object) {
    if (RecordReplaceUndo(kUndoDirection, object) || Changing()) return;
    // These are the mesh's own coordinates, so the mirror plane is its local x = 0, not the
    // world's.
    for (MeshVertex* v = object->vertices; v; v = v->next)
        v->position.x = -v->position.x;
    // Mesh keys hold positions of their own; left alone, they would bring back the unmirrored
    // shape when the time is set.
    for (ObjectKF* k = object->KeyFrames(); k; k = k->next)
        if (auto* key = dynamic_cast<MeshKF*>(k))
            for (MeshKeyVertex* r = key->records; r; r = r->next)
                r->x = -r->x;
    // A reflection reverses the winding; reordering the corners from (a, b, c) to (a, c, b) makes
    // each face show its former side again.
    for (MeshFace* f = object->faces; f; f = f->next)
        std::swap(f->corner[1], f->corner[2]);
    (void)RecordReplaceUndo(kRedoDirection, object); // a failure ends the press
    (void)object->SetTime(CurrentTime(), kKeyPartsAll);
    object->Update();
}

CTMeshManDrawer::CTMeshManDrawer() {
    InitOrThrow("ctmm"_4cc, 0, 212, 51);
}
