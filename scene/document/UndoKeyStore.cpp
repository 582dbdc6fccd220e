// Steps that store an object's present state into its keys, the flag and vertex-colour
// changes recorded as steps, and the reading of the previous step's keyframe changes.
#include <algorithm>

#include "platform/app/OSIMain.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/document/UndoState.h"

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

// One record of a step. A failed record is kept by the step and reported by UndoEnd, so the
// edit itself goes on.
void Record(OSIType direction, Object* object, OSIType event, ObjectKF* key, uint32_t mask) {
    (void)UndoRecord(direction, object, event, key, mask);
}

float CurrentTime() {
    const Project* p = Project::Instance();
    return p ? p->currentTime : 0.0f;
}

// One step around a change of the key's per-vertex records.
template <class Copy> [[nodiscard]] OSIErr StoreVertices(Object* object, uint32_t mask, Copy copy) {
    ObjectKF* key = object->FindKeyFrameAt(CurrentTime());
    if (!key) {
        OSIBeep();
        return kOSINoErr;
    }
    if (OSIErr err = UndoBegin()) return err;
    Record(kUndoDirection, object, kUndoChangeKey, key, mask);
    MeshKeyVertex* r = gState.meshKeys ? gState.meshKeys->KeyVertices(key) : nullptr;
    for (MeshVertex* v = object->vertices; v && r; v = v->next, r = r->next)
        copy(v, r);
    Record(kRedoDirection, object, kUndoChangeKey, key, mask);
    return UndoEnd();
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
    if (OSIErr err = UndoBegin()) return err;
    Record(kUndoDirection, object, kUndoChangeKey, key, kKeyMaskField);
    // A key read for another grid size takes only what both hold.
    std::copy(grid, grid + std::min(n, kn), values);
    Record(kRedoDirection, object, kUndoChangeKey, key, kKeyMaskField);
    return UndoEnd();
}

OSIErr StoreObjectInKeyFrame(Object* object) {
    if (OSIErr err = UndoBegin()) return err;
    for (ObjectKF* k = object->KeyFrames(); k; k = k->next)
        Record(kUndoDirection, object, kUndoChangeKey, k, kKeyMaskObject);
    // A key that cannot be stored keeps what it had, and the step records that.
    (void)object->SetKeyFrameAt(CurrentTime(), kKeyPartsAll);
    for (ObjectKF* k = object->KeyFrames(); k; k = k->next)
        Record(kRedoDirection, object, kUndoChangeKey, k, kKeyMaskObject);
    return UndoEnd();
}

[[nodiscard]] OSIErr StoreSelectionTransformsInKeyFrames() {
    if (!Object::SelectionList()) return kOSINoErr;
    const float now = CurrentTime();
    if (OSIErr err = UndoBegin()) return err;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected()) {
        ObjectKF* key = o->FindKeyFrameAt(now);
        if (!key) continue;
        Record(kUndoDirection, o, kUndoChangeKey, key, kKeyMaskPlacement);
        (void)o->SetKeyFrameAt(now, kKeyPartsAll); // a failed key keeps what it had
        Record(kRedoDirection, o, kUndoChangeKey, key, kKeyMaskPlacement);
    }
    return UndoEnd();
}

[[nodiscard]] OSIErr RecordFlagsChange(Object* object, uint32_t oldFlags, uint32_t newFlags) {
    if (OSIErr err = UndoBegin()) return err;
    object->flags = oldFlags;
    Record(kUndoDirection, object, kUndoChange, nullptr, kChunkFlags);
    object->flags = newFlags;
    Record(kRedoDirection, object, kUndoChange, nullptr, kChunkFlags);
    return UndoEnd();
}

[[nodiscard]] OSIErr RecordVertexColourChange(Object* object) {
    if (OSIErr err = UndoBegin()) return err;
    SwapColours(object); // the colours before the edit
    Record(kUndoDirection, object, kUndoChange, nullptr, kMaskVertexWeights);
    SwapColours(object);
    Record(kRedoDirection, object, kUndoChange, nullptr, kMaskVertexWeights);
    return UndoEnd();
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
