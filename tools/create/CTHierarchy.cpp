/*
 * Changes parent and child relations among selected objects, and merges a subtree into a single
 * mesh. Link and unlink share a two-phase gesture: the press acts if the selection already
 * suffices, otherwise it toggles the object under the pointer and leaves a flag that makes the
 * release try again. Both move objects through RecordedReparent, which wraps the move in an undo
 * step. Flatten copies all vertices, then all faces, into one new mesh that takes the root's place
 * under its parent.
 */
#include "tools/create/CTHierarchy.h"

#include "app/desk/ErrorReport.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshHelpers.h"
#include "platform/app/OSIMain.h"
#include "scene/document/UndoStep.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/create/CTReplace.h"

namespace {

// The search includes `from` itself, so looking for a second object must start at the first one's
// successor, as LinkSelection does. Null gives null.
Object* NextNonWorld(Object* from) {
    for (Object* o = from; o; o = o->GetNextSelected())
        if (o->GetType() != "WRLD"_4cc) return o;
    return nullptr;
}

// Moves the object under the parent (null: to the top level) keeping its world placement.
void Reparent(Object* object, Object* parent) {
    const float t = CT::CurrentTime();
    // Keys go from the old parent's space to world space while the old link still stands, then
    // into the new parent's space once the new link exists. With pure translations, a key at x = 2
    // under a parent at 10 becomes 12, then 7 under a parent at 5. Relinking before this call or
    // after the inverse one would apply the wrong parent's matrix.
    ObjectTransformKeysByParentMatrix(object, 0, t);
    object->Unlink();
    if (parent)
        parent->AddChild(object);
    else
        object->AddToScene();
    ObjectTransformKeysByInverseParentMatrix(object, 0, t);
}

// The same as one undo step: the parent before and after the move. A step the journal cannot
// keep (it says why) leaves the object where it was; false then.
bool RecordedReparent(Object* object, Object* parent) {
    UndoStep step;
    // These calls return nonzero on failure, so the first one that fails ends the chain before the
    // object has moved.
    if (step.Begin() || step.Record(kUndoDirection, object, kUndoChangeParent, nullptr, 0) ||
        step.Changing())
        return false;
    Reparent(object, parent);
    return !step.Record(kRedoDirection, object, kUndoChangeParent, nullptr, 0) && !step.End();
}

// `operation` answers true when the selection was enough to act on, even if the act was then
// refused; only false lets the press go on to selecting.
template <class Operation> int32_t PressProtocol(bool& selectedOnPress, const ToolContext* c,
                                                 Operation&& operation) {
    selectedOnPress = false;
    if (operation()) return kCTRedrawAll;
    if (CT::ToggleSelectAt(c->camera, c->pickRay)) {
        selectedOnPress = true;
        return kCTRedrawAll;
    }
    return 0;
}

} // namespace

// ---- Link and unlink ----

CTHierarchyLink::CTHierarchyLink() {
    InitOrThrow("ctIL"_4cc, 4300, 212, 53);
}

bool CTHierarchyLink::LinkSelection() {
    Object* child = NextNonWorld(Object::SelectionList());
    Object* parent = child ? NextNonWorld(child->GetNextSelected()) : nullptr;
    if (!parent) return false;
    // Hanging the child under its own descendant would close a loop in the tree, so the link is
    // refused and the selection dropped.
    if (CTInSubtree(parent, child)) {
        OSIBeep();
        parent->Deselect(nullptr);
        child->Deselect(nullptr);
        return true;
    }
    // A refused link keeps the selection too: the document stays as it was.
    if (!RecordedReparent(child, parent)) return true;
    parent->Deselect(nullptr);
    child->Deselect(nullptr);
    return true;
}

int32_t CTHierarchyLink::MouseDown(ToolContext* context) {
    return PressProtocol(selectedOnPress, context, [] { return LinkSelection(); });
}

int32_t CTHierarchyLink::MouseUp(ToolContext*) {
    // A press that already linked leaves the flag false, so its release does not link a second
    // pair.
    if (!selectedOnPress) return 0;
    selectedOnPress = false;
    return LinkSelection() ? kCTRedrawAll : 0;
}

CTHierarchyUnLink::CTHierarchyUnLink() {
    InitOrThrow("ctIU"_4cc, 4301, 212, 54);
}

bool CTHierarchyUnLink::UnlinkSelection() {
    Object* object = NextNonWorld(Object::SelectionList());
    if (!object) return false;
    if (RecordedReparent(object, nullptr)) object->Deselect(nullptr);
    return true;
}

int32_t CTHierarchyUnLink::MouseDown(ToolContext* context) {
    return PressProtocol(selectedOnPress, context, [] { return UnlinkSelection(); });
}

int32_t CTHierarchyUnLink::MouseUp(ToolContext*) {
    if (!selectedOnPress) return 0;
    selectedOnPress = false;
    return UnlinkSelection() ? kCTRedrawAll : 0;
}

// ---- Flatten ----

CTHierarchyFlatten::CTHierarchyFlatten() {
    InitOrThrow("ctIF"_4cc, 4302, 212, 56);
}

int32_t CTHierarchyFlatten::MouseDown(ToolContext* context) {
    if (PickOnPress(context->camera, context->pickRay)) InvalidateViews();
    Flatten(Object::SelectionList());
    ReleasePick();
    return kCTRedrawAll;
}

bool CTHierarchyFlatten::SubtreeHasNoWorld(const Object* object) {
    if (object->GetType() == "WRLD"_4cc) return false;
    for (const Object* c = object->GetFirstChild(); c; c = c->GetNextSibling())
        if (!SubtreeHasNoWorld(c)) return false;
    return true;
}

// Must finish the entire subtree before CopyFaces starts, since that finds each corner's copy
// through the `scratch` stored here. `target` is threaded through the recursion, so children's
// vertices follow their parent's; once it is null nothing more is written.
MeshVertex* CTHierarchyFlatten::CopyVertices(Object* object, MeshVertex* target) {
    const OSIMatrix w = object->GetWorldMatrix();
    for (MeshVertex* v = object->vertices; v && target; v = v->next) {
        target->position = MatrixTransformPoint(w, v->position);
        target->u = v->u;
        target->v = v->v;
        target->colour = v->colour;
        v->scratch = reinterpret_cast<uintptr_t>(target);
        target = target->next;
    }
    for (Object* c = object->GetFirstChild(); c; c = c->GetNextSibling())
        target = CopyVertices(c, target);
    return target;
}

// Relies on the `scratch` values of CopyVertices, so nothing that reuses that field may run
// between the two.
MeshFace* CTHierarchyFlatten::CopyFaces(Object* object, MeshFace* target) {
    for (MeshFace* f = object->faces; f && target; f = f->next) {
        for (int k = 0; k < 3; ++k)
            target->corner[k].vertex = reinterpret_cast<MeshVertex*>(f->corner[k].vertex->scratch);
        target = target->next;
    }
    for (Object* c = object->GetFirstChild(); c; c = c->GetNextSibling())
        target = CopyFaces(c, target);
    return target;
}

void CTHierarchyFlatten::Flatten(Object* root) {
    if (!root || !SubtreeHasNoWorld(root)) return;
    // Nor a subtree holding another locked object (a fixed camera), nor one without a
    // triangle: it would be deleted for an empty mesh.
    if (CTSubtreeLocked(root) || root->CountFaces(true) <= 0) return;
    Mesh* mesh = Mesh::Create(root->CountVertices(true), root->CountFaces(true));
    if (!mesh) {
        ReportError(kOSIErrMemory);
        return;
    }
    (void)CopyVertices(root, mesh->vertices);
    (void)CopyFaces(root, mesh->faces);
    mesh->name = root->name;
    if (Object* source = root->GetShader())
        if (Object* target = mesh->GetShader()) (void)target->CopyFrom(source);
    MeshCenterOnBounds(mesh);
    mesh->Update();
    if (OSIErr err = mesh->SetKeyFrameAt(CurrentTime(), kKeyPartsAll)) {
        delete mesh;
        ReportError(err); // memory, or a mesh too large for a document
        return;
    }
    // The mesh stands at the top level in world coordinates, and Reparent puts it under the root's
    // parent without shifting it. Doing this before the recording means the step sees the mesh
    // with its final parent.
    if (Object* parent = root->GetParent()) Reparent(mesh, parent);
    if (CTRecordStep({{kUndoDirection, mesh, kUndoDelete},
                      {kUndoDirection, root, kUndoNew},
                      {kRedoDirection, root, kUndoDelete},
                      {kRedoDirection, mesh, kUndoNew}})) {
        delete mesh; // not kept: the hierarchy stays
        return;
    }
    CTDeleteObject(root);
}

CTHierarchyDrawer::CTHierarchyDrawer() {
    InitOrThrow("cthi"_4cc, 0, 212, 52);
}
