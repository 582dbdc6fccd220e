/*
 * Replaces the first selected object with a newly built one, a plain mesh or a Tin, on a single
 * press. Both paths keep the same order: build the replacement, key it at the current time, record
 * the swap as one undo step, and only then delete the source. A failure on the way deletes the
 * replacement and leaves the source in place.
 */
#include "tools/create/CTConvert.h"

#include "app/desk/ErrorReport.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "geometry/tin/Tin.h"
#include "geometry/tin/TinCage.h"
#include "platform/app/OSIMain.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"
#include "tools/create/CTReplace.h"

CTNewLightDrawer::CTNewLightDrawer() {
    InitOrThrow("ctnl"_4cc, 0, 212, 47);
}

// Checks neither type nor lock and dereferences the object at once, so callers must pass a
// non-null object that may be deleted; ConvertToMesh makes those checks.
Mesh* CTConvertToMesh(Object* object, const char* name) {
    object->Regenerate();
    Mesh* mesh = MeshDuplicate(object, false);
    if (!mesh) {
        ReportError(kOSIErrMemory);
        return nullptr;
    }
    if (OSIErr err = mesh->SetKeyFrameAt(CT::CurrentTime(), kKeyPartsAll)) {
        ReportError(err);
        delete mesh;
        return nullptr;
    }
    if (name) mesh->name = name;
    // Nonzero means the step was not kept. The records name both objects, so the old one is
    // deleted only after this.
    if (CTRecordStep({{kUndoDirection, mesh, kUndoDelete},
                      {kUndoDirection, object, kUndoNew},
                      {kRedoDirection, object, kUndoDelete},
                      {kRedoDirection, mesh, kUndoNew}})) {
        delete mesh; // not kept: the object stays
        return nullptr;
    }
    CTDeleteObject(object);
    return mesh;
}

CTNewMeshConvert::CTNewMeshConvert() {
    InitOrThrow("ctMV"_4cc, 4187, 212, 58);
}

void CTNewMeshConvert::ConvertToMesh(Object* object) {
    if (!object) return;
    const OSIType t = object->GetType();
    // Type codes are four characters long, so the trailing spaces count in the comparison.
    if (t != "BSPH"_4cc && t != "WAX "_4cc && t != "TIN "_4cc) return;
    // The whole subtree is tested because the children go with the object.
    if (CTSubtreeLocked(object)) {
        OSIBeep();
        return;
    }
    (void)CTConvertToMesh(object, "MeshConverted");
}

int32_t CTNewMeshConvert::MouseDown(ToolContext* context) {
    if (PickOnPress(context->camera, context->pickRay)) InvalidateViews();
    ConvertToMesh(Object::SelectionList());
    ReleasePick();
    return kCTRedrawAll;
}

CTNewTinSphere::CTNewTinSphere() {
    InitOrThrow("ctTS"_4cc, 4186, 212, 27);
}

int32_t CTNewTinSphere::MouseDown(ToolContext* context) {
    if (PickOnPress(context->camera, context->pickRay)) InvalidateViews();
    Object* source = Object::SelectionList();
    if (source && !CTReplaceable(source)) {
        // The World and the fixed cameras are never replaced; objects without triangles
        // would give an empty cage.
        OSIBeep();
        source = nullptr;
    }
    Tin* tin = source ? Tin::Create() : nullptr;
    if (tin) {
        if (OSIErr err = tin->cage->BuildFromMesh(source->vertices, source->faces)) {
            delete tin;
            ReportError(err);
            ReleasePick();
            return 0;
        }
        tin->name = "TinSphere";
        if (tin->SetKeyFrameAt(CurrentTime(), kKeyPartsAll) != kOSINoErr) {
            ReportError(kOSIErrMemory);
            delete tin;
            ReleasePick();
            return 0;
        }
        tin->Update();
        if (CTRecordStep({{kRedoDirection, tin, kUndoNew},
                          {kUndoDirection, tin, kUndoDelete},
                          {kRedoDirection, source, kUndoDelete},
                          {kUndoDirection, source, kUndoNew}})) {
            delete tin; // not kept: the mesh stays
            ReleasePick();
            return 0;
        }
        CTDeleteObject(source);
    }
    // Also reached with nothing to convert. The early returns above each release the pick
    // themselves, to pair with PickOnPress.
    ReleasePick();
    return kCTRedrawAll;
}
