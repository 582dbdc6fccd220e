// The exchange of a converted object for its Wax, as one undo step.
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/volume/MeshToWax.h"
#include "geometry/volume/Wax.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"

namespace {
float DocumentTime() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}

// Keeps the first non-zero status.
void Keep(OSIErr* first, OSIErr err) {
    if (!*first) *first = err;
}
} // namespace

OSIErr ReplaceObjectByWax(Object* source, Wax* wax) {
    if (!source || !wax || source == wax) return kOSIErrOpen;
    OSIErr status = UndoBegin();
    // Undo: the Wax goes (with the children it took) and the source comes back from its
    // record, children and ids included.
    Keep(&status, UndoRecord(kUndoDirection, wax, kUndoDelete, nullptr, 0xFFFFFFFF));
    Keep(&status, UndoRecord(kUndoDirection, source, kUndoNew, nullptr, 0xFFFFFFFF));
    const float now = DocumentTime();
    while (Object* child = source->GetFirstChild()) {
        ObjectTransformKeysByParentMatrix(child, 0, now);
        child->Unlink();
        wax->AddChild(child);
        ObjectTransformKeysByInverseParentMatrix(child, 0, now);
    }
    // Redo: the source goes (childless by then) and the Wax comes back with the children.
    Keep(&status, UndoRecord(kRedoDirection, source, kUndoDelete, nullptr, 0xFFFFFFFF));
    Keep(&status, UndoRecord(kRedoDirection, wax, kUndoNew, nullptr, 0xFFFFFFFF));
    Keep(&status, UndoEnd());
    delete source;
    return status;
}
