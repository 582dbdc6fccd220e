// Recording undo steps: the ring of level files, the records of one step, and the services the
// journal calls in other subsystems. Each level is written beside its file and renamed into
// place when the step ends, so a step that cannot be written whole leaves the old level.
#include <new>

#include "platform/app/OSIMain.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/document/UndoState.h"

namespace undo {
JournalState gState;
} // namespace undo

using undo::gState;

namespace {
bool IsKnownEvent(OSIType event) {
    switch (event) {
    case kUndoNew:
    case kUndoDelete:
    case kUndoChange:
    case kUndoNewKey:
    case kUndoDeleteKey:
    case kUndoDeleteAllKeys:
    case kUndoChangeKey:
    case kUndoChangeParent:
    case kUndoWorkspaceNote:
        return true;
    default:
        return false;
    }
}

// Size of the body of a record (the bytes after its size word).
[[nodiscard]] OSIErr BodySize(Object* object, OSIType event, ObjectKF* key, uint32_t mask,
                              int32_t* n) {
    int32_t part = 0;
    switch (event) {
    case kUndoNew:
        if (OSIErr err = object->Write(nullptr, &part, 0xFFFFFFFF)) return err;
        *n = part;
        return kOSINoErr;
    case kUndoChange:
        if (OSIErr err = object->Write(nullptr, &part, mask)) return err;
        *n = part;
        return AddChunkBytes(n, 4);
    case kUndoNewKey:
        if (OSIErr err = key->Write(nullptr, &part, 0xFFFFFFFF)) return err;
        *n = part;
        return AddChunkBytes(n, 4);
    case kUndoChangeKey:
        if (OSIErr err = key->Write(nullptr, &part, mask)) return err;
        *n = part;
        return AddChunkBytes(n, 8);
    case kUndoDeleteKey:
    case kUndoChangeParent:
        *n = 8;
        return kOSINoErr;
    default:
        *n = 4;
        return kOSINoErr;
    }
}

[[nodiscard]] OSIErr WriteBody(OSIFile* f, Object* object, OSIType event, ObjectKF* key,
                               uint32_t value) {
    switch (event) {
    case kUndoNew:
        return object->Write(f, nullptr, 0xFFFFFFFF);
    case kUndoDelete:
    case kUndoDeleteAllKeys:
        return f->WriteLong(object->GetId());
    case kUndoChange:
        if (OSIErr err = f->WriteLong(object->GetId())) return err;
        return object->Write(f, nullptr, value);
    case kUndoNewKey:
        if (OSIErr err = f->WriteLong(object->GetId())) return err;
        return key->Write(f, nullptr, 0xFFFFFFFF);
    case kUndoDeleteKey:
        if (OSIErr err = f->WriteLong(object->GetId())) return err;
        return f->WriteLong(key->id);
    case kUndoChangeKey:
        if (OSIErr err = f->WriteLong(object->GetId())) return err;
        if (OSIErr err = f->WriteLong(key->id)) return err;
        return key->Write(f, nullptr, value);
    case kUndoChangeParent:
        if (OSIErr err = f->WriteLong(object->GetId())) return err;
        return f->WriteLong(object->GetParent() ? object->GetParent()->GetId() : -1);
    default: // WSNT
        return f->WriteLong(int32_t(value));
    }
}

bool NeedsObject(OSIType event) {
    return event != kUndoWorkspaceNote;
}

bool NeedsKey(OSIType event) {
    return event == kUndoNewKey || event == kUndoDeleteKey || event == kUndoChangeKey;
}
} // namespace

void RegisterUndoWorkspaceJudge(const UndoWorkspaceJudge* judge) {
    gState.judge = judge;
}
void RegisterUndoTaskRecorder(UndoTaskRecorder* recorder) {
    gState.taskRecorder = recorder;
}
void RegisterUndoMeshKeys(const UndoMeshKeys* keys) {
    gState.meshKeys = keys;
}
void RegisterUndoFieldValues(const UndoFieldValues* values) {
    gState.fieldValues = values;
}

UndoRing UndoGetRing() {
    return {gState.current, gState.oldest, gState.newest, gState.count};
}

void UndoRestoreRing(const UndoRing& ring) {
    if (ring.count != kUndoLevelCount) return;
    auto valid = [](int32_t level) { return level >= 0 && level < kUndoLevelCount; };
    if (!valid(ring.current) || !valid(ring.oldest) || !valid(ring.newest)) return;
    gState.current = ring.current;
    gState.oldest = ring.oldest;
    gState.newest = ring.newest;
}

[[nodiscard]] OSIErr UndoReset() {
    gState.writer.Abandon();
    gState.stepFailed = kOSINoErr;
    gState.changing = false;
    gState.recordsEnd = gState.flushedEnd = 0;
    gState.selection.clear();
    gState.current = gState.oldest = gState.newest = 0;
    gState.count = kUndoLevelCount;
    return kOSINoErr;
}

[[nodiscard]] OSIErr UndoSelectLevel(int32_t level) {
    if (gState.reader.IsOpen()) (void)gState.reader.Close(); // a reader has nothing to lose
    return gState.level.SetToUserResource(kUndoDirection, level);
}

namespace {
// Paths and streams of the levels are built on the heap: running out of memory there fails
// the step like a failed write, instead of escaping from the edit that records it.
template <class Work> OSIErr OrOutOfMemory(Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
}
} // namespace

namespace {
void KeepSelection() {
    gState.selection.clear();
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
        gState.selection.emplace_back(o->GetId(), o->flags & kObjectPickBits);
}

// Drops the step's file; a step whose command changed the scene is put back first.
OSIErr DropStep() {
    OSIErr err = kOSINoErr;
    if (gState.changing) {
        err = undo::RevertOpenStep();
        if (err) {
            // The scene keeps a change no step holds: nothing after it can be redone.
            gState.newest = gState.current;
            DocumentReportUndoError(err);
        }
    }
    gState.writer.Abandon();
    gState.stepFailed = kOSINoErr;
    gState.changing = false;
    gState.recordsEnd = gState.flushedEnd = 0;
    gState.selection.clear();
    return err;
}

// The step being written cannot be kept: said on the message line, once a step, and counted.
void RefuseStep(OSIErr err) {
    ++gState.refusedSteps;
    DocumentReportUndoError(err);
}

// The test switches: a record set to fail, and the level's limit.
OSIErr TestFailure(int32_t start, int32_t body) {
    if (gState.failAfter == 0) {
        gState.failAfter = -1;
        return gState.failStatus;
    }
    if (gState.failAfter > 0) --gState.failAfter;
    if (int64_t(start) + 12 + body > int64_t(gState.levelLimit)) return kChunkErrTooLarge;
    return kOSINoErr;
}
} // namespace

int32_t UndoFailRecordForTests(int32_t after, OSIErr status) {
    const int32_t pending = gState.failAfter;
    gState.failAfter = after < 0 ? -1 : after;
    gState.failStatus = status;
    return pending;
}

void UndoSetLevelLimitForTests(int32_t bytes) {
    gState.levelLimit = bytes > 0 ? bytes : INT32_MAX;
}

[[nodiscard]] OSIErr UndoBegin() {
    SetDocumentModified();
    // A step left open by another is dropped as it stands: its scene is not this command's.
    gState.changing = false;
    (void)DropStep();
    const OSIErr err = OrOutOfMemory([] {
        if (OSIErr e = UndoSelectLevel(gState.current)) return e;
        if (OSIErr e = gState.writer.Begin(gState.level)) return e;
        KeepSelection();
        return kOSINoErr;
    });
    if (err) {
        gState.writer.Abandon();
        RefuseStep(err);
    }
    return err;
}

[[nodiscard]] OSIErr UndoRecord(OSIType direction, Object* object, OSIType event, ObjectKF* key,
                                uint32_t valueOrMask) {
    if (!IsKnownEvent(event) || (direction != kUndoDirection && direction != kRedoDirection) ||
        (NeedsObject(event) && !object) || (NeedsKey(event) && !key)) {
        OSIBeep();
        return kOSIErrOpen;
    }
    // A step that failed takes nothing more: what follows its failed record would be garbage.
    if (gState.stepFailed) return gState.stepFailed;
    const OSIErr err = OrOutOfMemory([&] {
        OSIFile& f = gState.writer.Stream();
        int32_t n = 0;
        OSIErr e = f.IsOpen() ? kOSINoErr : kOSIErrOpen;
        if (!e) e = BodySize(object, event, key, valueOrMask, &n);
        // The level is one file, whose offsets are 32-bit.
        if (!e) e = TestFailure(gState.recordsEnd, n);
        if (!e && f.Position() != gState.recordsEnd) e = f.Seek(0, gState.recordsEnd);
        if (!e) e = f.WriteLong(int32_t(direction));
        if (!e) e = f.WriteLong(int32_t(event));
        if (!e) e = f.WriteLong(n);
        const int32_t start = f.Position();
        if (!e) e = WriteBody(&f, object, event, key, valueOrMask);
        // A body that differs from its announced size would make the whole level unreadable.
        if (!e && f.Position() - start != n) e = kChunkErrDamaged;
        if (!e) gState.recordsEnd = f.Position();
        return e;
    });
    if (err) {
        gState.stepFailed = err;
        RefuseStep(err);
    }
    return err;
}

[[nodiscard]] OSIErr UndoFlush() {
    OSIErr err = gState.stepFailed;
    if (!err) {
        OSIFile& f = gState.writer.Stream();
        err = f.IsOpen() ? f.Flush() : kOSIErrOpen;
        if (err) {
            gState.stepFailed = err;
            RefuseStep(err);
        }
    }
    if (!err) {
        gState.changing = true;
        gState.flushedEnd = gState.recordsEnd;
    }
    return err;
}

[[nodiscard]] OSIErr UndoEnd() {
    OSIErr err = gState.stepFailed;
    const bool reported = err != kOSINoErr;
    if (!err)
        err = OrOutOfMemory([] {
            OSIFile& f = gState.writer.Stream();
            if (f.Position() != gState.recordsEnd) {
                if (OSIErr e = f.Seek(0, gState.recordsEnd)) return e;
            }
            if (OSIErr e = f.WriteLong(int32_t(kUndoEnd))) return e;
            // Written out before the commit, so that a failure leaves the step readable.
            if (OSIErr e = f.Flush()) return e;
            return gState.writer.Commit();
        });
    if (err) {
        if (!reported) RefuseStep(err);
        // A committed level is gone from its temporary file: the step can no longer be read.
        if (!gState.writer.IsActive()) gState.changing = false;
        if (!gState.changing) {
            // The level keeps what it held before, but the scene has changed: no step after
            // the current one can be redone any more, and the ring does not move.
            gState.newest = gState.current;
        }
        (void)DropStep();
        return err;
    }
    gState.stepFailed = kOSINoErr;
    gState.changing = false;
    gState.recordsEnd = gState.flushedEnd = 0;
    gState.selection.clear();
    gState.current = (gState.current + 1) % gState.count;
    if (gState.current == gState.oldest) gState.oldest = (gState.oldest + 1) % gState.count;
    gState.newest = gState.current;
    return kOSINoErr;
}

[[nodiscard]] OSIErr UndoSuspend() {
    return gState.writer.Pause();
}

[[nodiscard]] OSIErr UndoResume() {
    return gState.writer.Resume();
}

[[nodiscard]] OSIErr UndoCancel() {
    return DropStep();
}

uint32_t UndoRefusedSteps() {
    return gState.refusedSteps;
}

[[nodiscard]] OSIErr UndoShutdown() {
    return kOSINoErr;
}
