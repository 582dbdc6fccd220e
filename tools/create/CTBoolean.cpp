/*
 * Replaces two selected objects with one mesh computed from them. A press first tries to combine
 * what is already selected, and otherwise selects the object under the pointer; the release then
 * tries again, which completes a pair clicked in turn. The subclasses supply only the operation
 * character. In the combination the result is built completely and its undo step recorded before
 * either source is deleted, so a failure on the way can still drop the result and keep both
 * sources.
 */
#include "tools/create/CTBoolean.h"

#include "app/desk/ErrorReport.h"
#include "geometry/boolean/Boolean.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshHelpers.h"
#include "platform/app/OSIMain.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"
#include "tools/create/CTReplace.h"

namespace {
constexpr int32_t kErrSelfAncestor = 513;
}

int32_t CTBoolean::MouseDown(ToolContext* context) {
    selectedOnPress = false;
    if (CombineSelection(GetOperation())) return kCTRedrawAll;
    // Clicking A and then B runs so: the first press selects A and its release finds no second
    // object; the second press selects B and its release combines the two. A click that deselects
    // answers null, so its release does nothing.
    if (ToggleSelectAt(context->camera, context->pickRay)) {
        selectedOnPress = true;
        return kCTRedrawAll;
    }
    return 0;
}

int32_t CTBoolean::MouseUp(ToolContext*) {
    if (!selectedOnPress) return 0;
    selectedOnPress = false;
    return CombineSelection(GetOperation()) ? kCTRedrawAll : 0;
}

bool CTBoolean::CombineSelection(int32_t operation) {
    Object* first = Object::SelectionList();
    Object* second = first ? first->GetNextSelected() : nullptr;
    if (!second) return false;
    if (CTInSubtree(first, second)) { // the second is an ancestor of the first
        first->Deselect(nullptr);
        second->Deselect(nullptr);
        ReportError(kErrSelfAncestor);
        InvalidateViews();
        return false;
    }
    if (!CTReplaceable(first) || !CTReplaceable(second)) {
        // Nothing without triangles is combined, and the World, the Project and the fixed
        // cameras are never deleted.
        OSIBeep();
        return false;
    }
    // When the second object lies in the first's subtree, deleting the first takes the second
    // along. It then gets no undo records and no delete of its own.
    const bool inside = CTInSubtree(second, first);
    const float t = CurrentTime();
    // The operands go in selection list order, which matters for the difference.
    Mesh* result = BooleanMeshes(first, second, operation);
    if (result) {
        result->name = first->name;
        // The result takes over the first object's shader. If that fails the new mesh is dropped
        // and the scene keeps both sources.
        Object* target = result->GetShader();
        Object* source = first->GetShader();
        if (!target || !source || target->CopyFrom(source) != kOSINoErr) {
            delete result;
            ReportError(kOSIErrMemory);
            return false;
        }
        result->Update();
        (void)result->SetTime(t, kKeyPartsAll);
        // The keys go through the old parent's matrix before the unlinking and through the inverse
        // of the new parent's after the linking. This order keeps the mesh in place in the world
        // while its parent changes.
        if (Object* parent = first->GetParent()) {
            ObjectTransformKeysByParentMatrix(result, 0, t);
            result->Unlink();
            parent->AddChild(result);
            ObjectTransformKeysByInverseParentMatrix(result, 0, t);
        }
        const OSIErr err =
            inside ? CTRecordStep({{kUndoDirection, result, kUndoDelete},
                                   {kUndoDirection, first, kUndoNew},
                                   {kRedoDirection, first, kUndoDelete},
                                   {kRedoDirection, result, kUndoNew}})
                   : CTRecordStep({{kUndoDirection, result, kUndoDelete},
                                   {kUndoDirection, first, kUndoNew},
                                   {kUndoDirection, second, kUndoNew},
                                   {kRedoDirection, first, kUndoDelete},
                                   {kRedoDirection, second, kUndoDelete},
                                   {kRedoDirection, result, kUndoNew}});
        // Answers true although nothing was combined, because the views must be redrawn.
        if (err) {
            delete result; // not kept: both objects stay
            return true;
        }
        CTDeleteObject(first);
        if (!inside) CTDeleteObject(second);
        return true;
    }
    // Without a result mesh both sources stay and are only deselected, which still counts as
    // having acted.
    if (Object::IsInScene(first)) first->Deselect(nullptr);
    if (Object::IsInScene(second)) second->Deselect(nullptr);
    return true;
}

CTBooleanAdd::CTBooleanAdd() {
    InitOrThrow("ctNA"_4cc, 4260, 212, 35);
}

CTBooleanSub::CTBooleanSub() {
    InitOrThrow("ctNS"_4cc, 4261, 212, 36);
}

CTBooleanIntersect::CTBooleanIntersect() {
    InitOrThrow("ctNI"_4cc, 4262, 212, 37);
}

CTBooleansDrawer::CTBooleansDrawer() {
    InitOrThrow("ctbo"_4cc, 0, 212, 50);
}
