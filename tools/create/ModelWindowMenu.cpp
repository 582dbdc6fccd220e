/*
 * Keeps the commands of the model view's menu in one linked list and carries them out on the
 * edited object. Creating a command links it at the tail, so the order of creation is the order of
 * the menu. MenuText decides whether a command is shown, and Execute relies on that test having
 * passed. Changes to snaps go through ChangeSnaps, which brackets them with undo and redo records.
 */
#include "tools/create/ModelWindowMenu.h"

#include <new>

#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "scene/document/UndoStep.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/create/CTConvert.h"

OMM* OMM::sHead = nullptr;

OMM::OMM() {
    OMM** link = &sHead;
    while (*link)
        link = &(*link)->next_;
    *link = this;
}

OMM::~OMM() {
    // Walks the links rather than the nodes, so removing the head needs no special case.
    for (OMM** link = &sHead; *link; link = &(*link)->next_)
        if (*link == this) {
            *link = next_;
            break;
        }
}

int16_t OMM::CreateAllCommands() {
    try {
        // The pointers are not kept because the base constructor links each command into the list,
        // which DeleteAllCommands later empties.
        new OMMUndo;
        new OMMRedo;
        new OMMSeparator;
        new OMMUnMask;
        new OMMSeparator;
        new OMMEnableSnaps;
        new OMMDisableSnaps;
        new OMMClearSnaps;
        new OMMSeparator;
        new OMMConvertToMesh;
    } catch (const std::bad_alloc&) {
        // The commands made before the failure stay linked until DeleteAllCommands runs.
        return 1;
    }
    return 0;
}

void OMM::DeleteAllCommands() {
    // Each delete unlinks the head through the destructor, which is what brings this loop to its
    // end.
    while (sHead)
        delete sHead;
}

namespace {

void RedrawViews() {
    if (WorkSpace* w = WorkSpace::GetCurrent()) WorkSpace::DrawWindows(w, nullptr, 1);
}

Mesh* SnapMesh(Object* object) {
    // The type is tested before the cast. A mesh with an empty snap list also gives null, which
    // hides all three snap commands.
    if (!object || object->GetType() != "MESH"_4cc) return nullptr;
    auto* mesh = static_cast<Mesh*>(object);
    return mesh->snapPoints ? mesh : nullptr;
}

bool AnySnap(Object* object, bool disabled) {
    Mesh* mesh = SnapMesh(object);
    if (!mesh) return false;
    // One matching snap is enough, so a mesh with both kinds offers Enable and Disable together.
    for (ListNode* n = mesh->snapPoints; n; n = n->next)
        if (((n->value & kSnapDisabled) != 0) == disabled) return true;
    return false;
}

// The whole snap list before and after the change, as one step.
template <class Change> void ChangeSnaps(Object* object, Change&& change) {
    Mesh* mesh = SnapMesh(object);
    if (!mesh) return;
    // A step the journal cannot keep (it says why) leaves the snaps as they were.
    UndoStep step;
    // The old list must be recorded before the change runs, and the new one after it.
    if (step.Begin() || step.Record(kUndoDirection, mesh, kUndoChange, nullptr, kMeshChunkSnaps) ||
        step.Changing())
        return;
    change(mesh);
    if (!step.Record(kRedoDirection, mesh, kUndoChange, nullptr, kMeshChunkSnaps))
        (void)step.End();
    RedrawViews();
}

} // namespace

OSIString OMMUndo::MenuText(Object* object) {
    return object ? OSIString("0Undo#") : OSIString();
}

void OMMUndo::Execute(Object*) {
    (void)Undo(); // nothing to undo changes nothing
    RedrawViews();
}

OSIString OMMRedo::MenuText(Object* object) {
    return object ? OSIString("0Redo#") : OSIString();
}

void OMMRedo::Execute(Object*) {
    (void)Redo();
    RedrawViews();
}

// With a null object every command answers an empty text, separators included, so the menu shows
// only its view items.
OSIString OMMSeparator::MenuText(Object* object) {
    return object ? OSIString("---") : OSIString();
}

OSIString OMMUnMask::MenuText(Object* object) {
    if (!object || object->GetType() != "MESH"_4cc) return OSIString();
    // The top byte of the colour is the mask; one vertex below 0xFF there brings up the command.
    for (MeshVertex* v = object->vertices; v; v = v->next)
        if ((v->colour >> 24) != 0xFF) return OSIString("0Clear Mask#");
    return OSIString();
}

void OMMUnMask::Execute(Object* object) {
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        // The old colour is saved first, since the OR destroys its top byte: 0x80123456 becomes
        // 0xFF123456.
        v->savedColour = v->colour;
        v->colour |= 0xFF000000u;
    }
    (void)RecordVertexColourChange(object);
    RedrawViews();
}

OSIString OMMEnableSnaps::MenuText(Object* object) {
    return AnySnap(object, true) ? OSIString("0Enable Snaps#") : OSIString();
}

void OMMEnableSnaps::Execute(Object* object) {
    ChangeSnaps(object, [](Mesh* mesh) {
        for (ListNode* n = mesh->snapPoints; n; n = n->next)
            n->value &= 0x7FFFFFFE;
    });
}

OSIString OMMDisableSnaps::MenuText(Object* object) {
    return AnySnap(object, false) ? OSIString("0Disable Snaps#") : OSIString();
}

void OMMDisableSnaps::Execute(Object* object) {
    ChangeSnaps(object, [](Mesh* mesh) {
        for (ListNode* n = mesh->snapPoints; n; n = n->next)
            n->value = (n->value & 0x7FFFFFFE) | kSnapDisabled;
    });
}

OSIString OMMClearSnaps::MenuText(Object* object) {
    return SnapMesh(object) ? OSIString("0Clear Snaps#") : OSIString();
}

void OMMClearSnaps::Execute(Object* object) {
    ChangeSnaps(object, [](Mesh* mesh) { NodeListFree(&mesh->snapPoints); });
}

OSIString OMMConvertToMesh::MenuText(Object* object) {
    if (!object) return OSIString();
    const OSIType t = object->GetType();
    // Type codes have four characters, hence the space that ends "WAX ".
    return (t == "WAX "_4cc || t == "BSPH"_4cc) ? OSIString("0Convert To Mesh#") : OSIString();
}

void OMMConvertToMesh::Execute(Object* object) {
    WorkSpace* workspace = WorkSpace::GetCurrent();
    // The workspace lets go of the object first, so it holds none that the conversion may replace.
    if (workspace) workspace->SetEditedObject(nullptr);
    Mesh* mesh = CTConvertToMesh(object, nullptr);
    // A null mesh means no conversion took place, and the original object is put back for editing.
    if (workspace) workspace->SetEditedObject(mesh ? static_cast<Object*>(mesh) : object);
}
