// The exchange of a converted object for its Wax, as one undo step.
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/volume/MeshToWax.h"
#include "geometry/volume/Wax.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"

namespace {
float DocumentTime() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}
} // namespace

OSIErr ReplaceObjectByWax(Object* source, Wax* wax) {
    if (!source || !wax || source == wax) return kOSIErrOpen;
    // Undo: the Wax goes (with the children it took) and the source comes back from its
    // record, children and ids included. A step the journal cannot keep (it says why) does
    // the same at once: the scene is as it was.
    UndoStep step;
    OSIErr err = step.Begin();
    if (!err) err = step.Record(kUndoDirection, wax, kUndoDelete, nullptr, 0xFFFFFFFF);
    if (!err) err = step.Record(kUndoDirection, source, kUndoNew, nullptr, 0xFFFFFFFF);
    if (!err) err = step.Changing();
    if (err) {
        delete wax;
        return err;
    }
    const float now = DocumentTime();
    while (Object* child = source->GetFirstChild()) {
        ObjectTransformKeysByParentMatrix(child, 0, now);
        child->Unlink();
        wax->AddChild(child);
        ObjectTransformKeysByInverseParentMatrix(child, 0, now);
    }
    // Redo: the source goes (childless by then) and the Wax comes back with the children.
    err = step.Record(kRedoDirection, source, kUndoDelete, nullptr, 0xFFFFFFFF);
    if (!err) err = step.Record(kRedoDirection, wax, kUndoNew, nullptr, 0xFFFFFFFF);
    // The source goes before the step ends, so that a step not kept brings back the source of
    // its record in its place.
    delete source;
    if (err) return step.Cancel(err);
    return step.End();
}
