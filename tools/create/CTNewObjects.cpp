#include "tools/create/CTNewObjects.h"

#include <new>

#include "app/desk/ErrorReport.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"
#include "tools/create/CT.h"

namespace {

// The object, then its descendants, then the following siblings up to `last` with theirs.
OSIErr KeyTree(Object* first, const Object* last) {
    for (Object* o = first; o; o = o->GetNextSibling()) {
        if (const OSIErr err = OSIErr(o->SetKeyFrameAt(CT::CurrentTime(), 0x7FFFFFFF) & 0xFFFF))
            return err;
        if (const OSIErr err = KeyTree(o->GetFirstChild(), nullptr)) return err;
        if (o == last) break;
    }
    return kOSINoErr;
}

} // namespace

OSIErr CTRecordNewObjects(Object* first, Object* last, void (*adjust)(Object*)) {
    UndoStep step;
    OSIErr err = kOSINoErr;
    bool journal = false; // the journal says why itself
    // Keys and the undo files may run out of memory by throwing; the objects then go again,
    // with their half-written undo step.
    try {
        err = KeyTree(first, last);
        if (err == kOSINoErr) {
            journal = true;
            err = step.Begin();
            for (Object* o = first; !err; o = o->GetNextSibling()) {
                if (adjust) adjust(o);
                err = step.Record(kRedoDirection, o, kUndoNew, nullptr, 0xFFFFFFFFu);
                if (!err) err = step.Record(kUndoDirection, o, kUndoDelete, nullptr, 0xFFFFFFFFu);
                if (o == last) break;
            }
            if (!err) err = step.End();
            if (!err) return kOSINoErr;
        }
    } catch (const std::bad_alloc&) {
        step.Cancel();
        journal = false;
        err = kOSIErrMemory;
    }
    step.Cancel();
    CTDeleteRun(first, last);
    if (!journal) ReportError(err);
    return err;
}

void CTDeleteRun(Object* first, Object* last) {
    if (!first) return;
    // The last first, back to the first.
    for (;;) {
        Object* previous = nullptr;
        for (Object* o = first; o != last; o = o->GetNextSibling())
            previous = o;
        delete last;
        if (!previous) break;
        last = previous;
    }
}
