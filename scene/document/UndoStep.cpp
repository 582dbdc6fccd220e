// The undo step of one command: the records of an object or a key the command has just made.
#include "scene/document/UndoStep.h"

#include "scene/object/Object.h"
#include "scene/object/ObjectKF.h"

OSIErr UndoStep::RecordMade(Object* made) {
    OSIErr err = Open();
    if (!err) err = Record(kUndoDirection, made, kUndoDelete, nullptr, 0xFFFFFFFF);
    if (!err) err = Changing();
    if (err) {
        // No record takes it away: it goes now, and the step puts back the rest.
        delete made;
        return err;
    }
    return Record(kRedoDirection, made, kUndoNew, nullptr, 0xFFFFFFFF);
}

OSIErr UndoStep::RecordMadeKey(Object* object, ObjectKF* made) {
    OSIErr err = Open();
    if (!err) err = Record(kUndoDirection, object, kUndoDeleteKey, made, 0xFFFFFFFF);
    if (!err) err = Changing();
    if (err) {
        object->DeleteKeyFrame(made);
        return err;
    }
    return Record(kRedoDirection, object, kUndoNewKey, made, 0xFFFFFFFF);
}
