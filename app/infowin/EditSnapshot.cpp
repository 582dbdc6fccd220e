// Keeping and reading back the chunks of an edit that could not be journalled.
#include "app/infowin/EditSnapshot.h"

#include "app/desk/ErrorReport.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"
#include "scene/object/ObjectKF.h"

// The chunks go into the stream back to back in the order of the records, with no index, so
// Restore has to walk the same list. Only the span is kept: the array behind it must outlive the
// snapshot.
OSIErr EditSnapshot::Take(Object* object, ObjectKF* key,
                          std::span<const ObjectInfo::UndoSpec> records) {
    records_ = records;
    if (OSIErr err = stream_.OpenScratch()) return err;
    for (const ObjectInfo::UndoSpec& r : records_) {
        const OSIErr err = r.event == kUndoChangeKey ? key->Write(&stream_, nullptr, r.mask)
                                                     : object->Write(&stream_, nullptr, r.mask);
        if (err) return err;
    }
    return kOSINoErr;
}

void EditSnapshot::Restore(Object* object, ObjectKF* key, float time) {
    if (!stream_.IsOpen() || stream_.Seek(0, 0)) return;
    Object::BeginReread();
    for (const ObjectInfo::UndoSpec& r : records_) {
        uint32_t tag = 0;
        int32_t body = 0;
        // The tag is read just to get past it; the record's event decides whether the key or the
        // object reads the body. Leaving the loop on a failure still reaches EndReread and the
        // evaluation.
        if (stream_.ReadLong(&tag) || stream_.ReadLong(&body)) break;
        if (r.event == kUndoChangeKey) {
            if (key->Read(&stream_, body)) break;
            continue;
        }
        // The keys keep their ids through the read, as the journal's replay does.
        for (ObjectKF* k = object->KeyFrames(); k; k = k->next)
            k->loadedId = k->id;
        const OSIErr err = object->Read(&stream_, body);
        for (ObjectKF* k = object->KeyFrames(); k; k = k->next)
            k->id = k->loadedId;
        // Looked at only after the ids are put back, so a failed read does not skip that.
        if (err) break;
    }
    Object::EndReread();
    (void)object->SetTime(time, kKeyPartsAll);
}

namespace {
[[nodiscard]] OSIErr WriteRecords(OSIType direction, Object* object, ObjectKF* key,
                                  std::span<const ObjectInfo::UndoSpec> records) {
    for (const ObjectInfo::UndoSpec& r : records) {
        // Only key records carry the key; the others pass null.
        ObjectKF* k = r.event == kUndoChangeKey ? key : nullptr;
        if (OSIErr err = UndoRecord(direction, object, r.event, k, r.mask)) return err;
    }
    return kOSINoErr;
}
} // namespace

OSIErr JournalInfoEdit(Object* object, ObjectKF* key, float time,
                       std::span<const ObjectInfo::UndoSpec> records,
                       const std::function<void()>& store) {
    EditSnapshot before;
    if (OSIErr err = before.Take(object, key, records)) {
        ReportError(err);
        return err;
    }
    // The journal says why a step cannot be kept; the edit is then taken back from the snapshot.
    UndoStep step;
    if (OSIErr err = step.Begin()) return err;
    if (OSIErr err = WriteRecords(kUndoDirection, object, key, records)) return err;
    // From here the object is changed, so a failure must no longer return directly: it has to
    // reach Cancel and Restore below.
    store();
    // Keyed before the redo records are written, so that they hold the keyed state. Each later
    // step runs only while err is zero, which keeps the first failure as the result.
    OSIErr err = object->SetKeyFrameAt(time, kKeyPartsAll);
    if (err) ReportError(err);
    if (!err) err = WriteRecords(kRedoDirection, object, key, records);
    if (!err) err = step.End();
    if (err) {
        step.Cancel();
        before.Restore(object, key, time);
    }
    return err;
}
