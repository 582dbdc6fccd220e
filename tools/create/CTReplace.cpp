/*
 * Groundwork for commands that swap or remove scene objects. CTReplaceable screens an object,
 * CTRecordStep stores the change while its objects still exist, and CTDeleteObject comes last.
 */
#include "tools/create/CTReplace.h"

#include "app/views/WorkSpaceWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/ModelWorkSpace.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"

OSIErr CTRecordStep(std::initializer_list<CTUndoEntry> records) {
    UndoStep step;
    if (OSIErr err = step.Begin()) return err;
    for (const CTUndoEntry& r : records) {
        // The first record that fails ends the step with its status, and End is not reached.
        if (OSIErr err = step.Record(r.direction, r.object, r.event, r.key, r.mask)) return err;
    }
    return step.End();
}

bool CTInSubtree(const Object* object, const Object* root) {
    for (const Object* o = object; o; o = o->GetParent())
        if (o == root) return true;
    return false;
}

bool CTSubtreeLocked(const Object* root) {
    if (!root) return false;
    if (root->flags & kObjectLocked) return true;
    for (const Object* c = root->GetFirstChild(); c; c = c->GetNextSibling())
        if (CTSubtreeLocked(c)) return true;
    return false;
}

bool CTReplaceable(const Object* object) {
    return object && object->faces && !CTSubtreeLocked(object);
}

void CTDeleteObject(Object* object) {
    if (!object) return;
    // Settled before the delete, because the walk up the parents needs the subtree intact; the
    // windows are emptied afterwards on the strength of this answer.
    const bool edited = CTInSubtree(ModelWorkSpace::EditedObject(), object);
    if (edited) ModelWorkSpace::ForgetEditedObject();
    delete object;
    if (!edited) return;
    for (WorkSpaceWindowParams* r = ModelWindowParams::First(); r; r = r->next)
        if (r->window) r->window->SetObject(nullptr);
}
