// Steps that store an object's present state into its keys, the flag and vertex-colour
// changes recorded as steps, and the reading of the previous step's keyframe changes.
#include <algorithm>

#include "platform/app/OSIMain.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/document/UndoState.h"
#include "scene/document/UndoStep.h"

using undo::gState;

namespace {
constexpr uint32_t kKeyMaskPlacement = 0x8;
constexpr uint32_t kKeyMaskPositions = 0x20;
constexpr uint32_t kKeyMaskColours = 0x40;
constexpr uint32_t kKeyMaskUV = 0x80;
// The state a key keeps of a whole object: a blob key's elements, a cage key's positions.
constexpr uint32_t kKeyMaskObject = 0x400 | 0x10000;
constexpr uint32_t kKeyMaskField = 0x200;
constexpr uint32_t kMaskVertexWeights = 0x100;

float CurrentTime() {
    const Project* p = Project::Instance();
    return p ? p->currentTime : 0.0f;
}

// One step around a change of the key's per-vertex records.
template <class Copy>
[[nodiscard]] OSIErr StoreVerticesInStep(Object* object, ObjectKF* key, uint32_t mask, Copy copy) {
    UndoStep step;
    if (OSIErr err = step.Begin()) return err;
    if (OSIErr err = step.Record(kUndoDirection, object, kUndoChangeKey, key, mask)) return err;
    if (OSIErr err = step.Changing()) return err;
    MeshKeyVertex* r = gState.meshKeys ? gState.meshKeys->KeyVertices(key) : nullptr;
    for (MeshVertex* v = object->vertices; v && r; v = v->next, r = r->next)
        copy(v, r);
    if (OSIErr err = step.Record(kRedoDirection, object, kUndoChangeKey, key, mask)) return err;
    return step.End();
}

// The same for the key at the current time. A step the journal cannot keep (it says why)
// leaves the key as it was, and the vertices are shown from it again: the edit is refused.
template <class Copy> [[nodiscard]] OSIErr StoreVertices(Object* object, uint32_t mask, Copy copy) {
    ObjectKF* key = object->FindKeyFrameAt(CurrentTime());
    if (!key) {
        OSIBeep();
        return kOSINoErr;
    }
    const OSIErr err = StoreVerticesInStep(object, key, mask, copy);
    if (err) (void)object->SetTime(CurrentTime(), kKeyPartState);
    return err;
}

void SwapColours(Object* object) {
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        const uint32_t c = v->colour;
        v->colour = v->savedColour;
        v->savedColour = c;
    }
}
} // namespace

[[nodiscard]] OSIErr StoreVertexPositionsInKeyFrame(Object* object) {
    return StoreVertices(object, kKeyMaskPositions, [](MeshVertex* v, MeshKeyVertex* r) {
        r->x = v->position.x;
        r->y = v->position.y;
        r->z = v->position.z;
    });
}

[[nodiscard]] OSIErr StoreVertexColoursInKeyFrame(Object* object) {
    return StoreVertices(object, kKeyMaskColours,
                         [](MeshVertex* v, MeshKeyVertex* r) { r->colour = v->colour; });
}

[[nodiscard]] OSIErr StoreVertexAttributesInKeyFrame(Object* object) {
    return StoreVertices(object, kKeyMaskUV, [](MeshVertex* v, MeshKeyVertex* r) {
        r->u = v->u;
        r->v = v->v;
    });
}

OSIErr StoreWaxGridInKeyFrame(Object* object) {
    if (!object || !gState.fieldValues) return kOSINoErr;
    int32_t n = 0;
    const float* grid = gState.fieldValues->Values(object, nullptr, &n);
    if (!grid || n < 1) return kOSINoErr;
    ObjectKF* key = object->FindKeyFrameAt(CurrentTime());
    if (!key) {
        OSIBeep();
        return kOSINoErr;
    }
    int32_t kn = 0;
    float* values = gState.fieldValues->Values(object, key, &kn);
    if (!values || kn < 1) return kOSINoErr; // a key without values: no step at all
    UndoStep step;
    if (OSIErr err = step.Begin()) return err;
    if (OSIErr err = step.Record(kUndoDirection, object, kUndoChangeKey, key, kKeyMaskField))
        return err;
    if (OSIErr err = step.Changing()) return err;
    // A key read for another grid size takes only what both hold.
    std::copy(grid, grid + std::min(n, kn), values);
    if (OSIErr err = step.Record(kRedoDirection, object, kUndoChangeKey, key, kKeyMaskField))
        return err;
    return step.End();
}

OSIErr StoreObjectInKeyFrame(Object* object) {
    UndoStep step;
    if (OSIErr err = step.Begin()) return err;
    for (ObjectKF* k = object->KeyFrames(); k; k = k->next) {
        if (OSIErr err = step.Record(kUndoDirection, object, kUndoChangeKey, k, kKeyMaskObject))
            return err;
    }
    if (OSIErr err = step.Changing()) return err;
    // A key that cannot be stored keeps what it had, and the step records that.
    (void)object->SetKeyFrameAt(CurrentTime(), kKeyPartsAll);
    for (ObjectKF* k = object->KeyFrames(); k; k = k->next) {
        if (OSIErr err = step.Record(kRedoDirection, object, kUndoChangeKey, k, kKeyMaskObject))
            return err;
    }
    return step.End();
}

[[nodiscard]] OSIErr StoreSelectionTransformsInKeyFrames() {
    if (!Object::SelectionList()) return kOSINoErr;
    const float now = CurrentTime();
    UndoStep step;
    if (OSIErr err = step.Begin()) return err;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected()) {
        ObjectKF* key = o->FindKeyFrameAt(now);
        if (!key) continue;
        if (OSIErr err = step.Record(kUndoDirection, o, kUndoChangeKey, key, kKeyMaskPlacement))
            return err;
        if (OSIErr err = step.Changing()) return err;
        (void)o->SetKeyFrameAt(now, kKeyPartsAll); // a failed key keeps what it had
        if (OSIErr err = step.Record(kRedoDirection, o, kUndoChangeKey, key, kKeyMaskPlacement))
            return err;
    }
    return step.End();
}

[[nodiscard]] OSIErr RecordFlagsChange(Object* object, uint32_t oldFlags, uint32_t newFlags) {
    // The flags have changed already: a step that cannot be kept puts the old ones back.
    UndoStep step;
    OSIErr err = step.Begin();
    object->flags = oldFlags;
    if (!err) err = step.Record(kUndoDirection, object, kUndoChange, nullptr, kChunkFlags);
    if (!err) err = step.Changing();
    if (err) return err;
    object->flags = newFlags;
    if (OSIErr e = step.Record(kRedoDirection, object, kUndoChange, nullptr, kChunkFlags)) return e;
    return step.End();
}

[[nodiscard]] OSIErr RecordVertexColourChange(Object* object) {
    // The colours have changed already: a step that cannot be kept puts the old ones back.
    UndoStep step;
    OSIErr err = step.Begin();
    SwapColours(object); // the colours before the edit
    if (!err) err = step.Record(kUndoDirection, object, kUndoChange, nullptr, kMaskVertexWeights);
    if (!err) err = step.Changing();
    if (err) return err;
    SwapColours(object);
    if (OSIErr e = step.Record(kRedoDirection, object, kUndoChange, nullptr, kMaskVertexWeights))
        return e;
    return step.End();
}

[[nodiscard]] OSIErr UndoReplayKeyFrameChanges(Object* object, ObjectKF* redoKey,
                                               ObjectKF* undoKey) {
    if (gState.current == gState.oldest) return kOSIErrOpen;
    const int32_t level = (gState.current + gState.count - 1) % gState.count;
    if (OSIErr err = UndoSelectLevel(level)) return err;
    OSIFile& f = gState.reader;
    if (OSIErr err = f.SetPath(gState.level.GetPath())) return err;
    if (OSIErr err = f.Open(0)) return err;
    bool gotUndo = false, gotRedo = false;
    OSIErr result = kOSIErrOpen;
    for (;;) {
        uint32_t direction = 0, event = 0, tag = 0;
        int32_t n = 0, id = 0, keyId = 0, body = 0;
        if (f.ReadLong(&direction)) break;
        if (direction == kUndoEnd) {
            result = gotUndo && gotRedo ? kOSINoErr : kOSIErrOpen;
            break;
        }
        if (f.ReadLong(&event) || f.ReadLong(&n)) break;
        if (event != kUndoChangeKey || n < 16 || n > f.Length() - f.Position()) break;
        const int32_t end = f.Position() + n;
        if (f.ReadLong(&id) || id != object->GetId()) break;
        if (f.ReadLong(&keyId) || f.ReadLong(&tag) || f.ReadLong(&body)) break;
        if (body != n - 16) break;
        ObjectKF* into = direction == kRedoDirection ? redoKey : undoKey;
        if (into->Read(&f, body)) break;
        (direction == kRedoDirection ? gotRedo : gotUndo) = true;
        if (f.Position() > end || f.Seek(0, end)) break;
    }
    (void)f.Close(); // a reader has nothing to lose
    return result;
}
