// One command's undo step, held for the length of the command. Every command that changes the
// scene reads the same way:
//
//     UndoStep step;
//     if (OSIErr err = step.Begin()) return err;
//     if (OSIErr err = step.Record(kUndoDirection, ...)) return err;   // what takes it back
//     if (OSIErr err = step.Changing()) return err;                    // written out first
//     ... the change ...
//     if (OSIErr err = step.Record(kRedoDirection, ...)) return err;   // what makes it again
//     return step.End();
//
// A step the command leaves without End is cancelled; once the command has called Changing,
// that first puts the scene back from the UNDO records written before each change, so a
// command whose step cannot be kept changes nothing. The journal says why on the message line
// (memory, too large, or a journal that cannot be written), once. A command that makes objects
// before it can record them (a new object, an import) takes them away itself on a failure.
#pragma once
#include <cstdint>

#include "scene/document/Undo.h"

class Object;
class ObjectKF;

class UndoStep {
public:
    UndoStep() = default;
    ~UndoStep() {
        if (open_) (void)UndoCancel(); // reported by the journal
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    [[nodiscard]] OSIErr Begin() {
        if (OSIErr err = UndoBegin()) return err;
        open_ = true;
        return kOSINoErr;
    }
    // Begins the step when it is not open yet (a command whose first change comes in a loop).
    [[nodiscard]] OSIErr Open() { return open_ ? kOSINoErr : Begin(); }
    [[nodiscard]] OSIErr Record(OSIType direction, Object* object, OSIType event, ObjectKF* key,
                                uint32_t valueOrMask) {
        return UndoRecord(direction, object, event, key, valueOrMask);
    }
    // Before each change: the UNDO records taking it back are written out.
    [[nodiscard]] OSIErr Changing() { return UndoFlush(); }
    [[nodiscard]] OSIErr End() {
        open_ = false;
        return UndoEnd();
    }
    // Drops the step now (putting back what the command changed); the status is passed on.
    OSIErr Cancel(OSIErr status = kOSINoErr) {
        if (open_) {
            open_ = false;
            (void)UndoCancel();
        }
        return status;
    }
    bool IsOpen() const { return open_; }
    // An object the command has just made, recorded (opening the step when needed): taken away
    // by Undo, made again by Redo. When the step cannot keep it, the object is deleted at once
    // and the status returned; the guard then takes away what the step made before it.
    [[nodiscard]] OSIErr RecordMade(Object* made);
    // The same for a key the command has just made on the object.
    [[nodiscard]] OSIErr RecordMadeKey(Object* object, ObjectKF* made);

private:
    bool open_ = false;
};
