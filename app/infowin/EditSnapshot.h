// EditSnapshot: the chunks an info window's undo records name, kept in memory before OK stores
// the edit, so that an edit the journal could not record is taken back whole.
#pragma once
#include <functional>
#include <span>

#include "app/infowin/ObjectInfo.h"
#include "platform/io/OSIFile.h"

class EditSnapshot {
public:
    // The object's chunks of every CHG record and the key's of every CHGK record; 0, or the
    // status of the memory stream.
    [[nodiscard]] OSIErr Take(Object* object, ObjectKF* key,
                              std::span<const ObjectInfo::UndoSpec> records);
    // Reads them back into the object and the key, then evaluates the object at the time.
    void Restore(Object* object, ObjectKF* key, float time);

private:
    OSIFile stream_;
    std::span<const ObjectInfo::UndoSpec> records_;
};

// One OK of a properties window as one undo step: the records UNDO, `store` (the controls into
// the object), the object keyed at the time, the records REDO. A journal that cannot take the
// step is reported and the edit taken back whole (the object as before `store`). 0, or the
// failure's status.
[[nodiscard]] OSIErr JournalInfoEdit(Object* object, ObjectKF* key, float time,
                                     std::span<const ObjectInfo::UndoSpec> records,
                                     const std::function<void()>& store);
