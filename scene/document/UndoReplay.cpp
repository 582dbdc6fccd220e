// Replaying one direction of a level: Undo and Redo move through the ring; the replay first
// checks the whole level (its framing, every record inside it, the objects and keys it names,
// and the workspace's consent), then applies it, so a damaged level changes nothing.
#include <algorithm>
#include <vector>

#include "platform/app/OSIMain.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/document/UndoState.h"

using undo::gState;

namespace {
constexpr int kMaxWalkDepth = 64;

float CurrentTime() {
    const Project* p = Project::Instance();
    return p ? p->currentTime : 0.0f;
}

bool Contains(const std::vector<int32_t>& v, int32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// What the step has done so far to the objects and keys it names, as the check pass sees it.
struct StepModel {
    std::vector<int32_t> created, deleted;
    struct Keys {
        int32_t object;
        std::vector<int32_t> created, deleted;
        bool allDeleted = false;
    };
    std::vector<Keys> keys;

    Keys& KeysOf(int32_t object) {
        for (Keys& k : keys) {
            if (k.object == object) return k;
        }
        keys.push_back({object, {}, {}, false});
        return keys.back();
    }
    Object* Live(int32_t id) {
        if (Contains(deleted, id)) return nullptr;
        return Object::FindById(id);
    }
    bool ObjectExists(int32_t id) { return Contains(created, id) || Live(id); }
    bool KeyExists(int32_t object, int32_t key) {
        Keys& k = KeysOf(object);
        if (Contains(k.created, key)) return true;
        if (k.allDeleted || Contains(k.deleted, key)) return false;
        if (Contains(created, object)) return false;
        Object* o = Live(object);
        return o && o->FindKeyFrameById(key);
    }
    void Delete(int32_t id) {
        if (Object* o = Live(id)) MarkSubtree(o);
        deleted.push_back(id);
        created.erase(std::remove(created.begin(), created.end(), id), created.end());
    }
    void MarkSubtree(Object* o) {
        deleted.push_back(o->GetId());
        for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
            MarkSubtree(c);
    }
};

// Walks a chunk list of `size` bytes without reading into any object: every chunk must lie
// inside its list; child chunks hold whole records, keyframe chunks chunk lists. The ids of the
// objects and keys met are collected (the objects' in `ids`, keys per object in `model`).
[[nodiscard]] OSIErr WalkChunks(OSIFile* f, int32_t size, int depth, bool isRecord,
                                StepModel* model, std::vector<int32_t>* ids);

[[nodiscard]] OSIErr WalkRecord(OSIFile* f, int32_t size, int depth, StepModel* model,
                                std::vector<int32_t>* ids) {
    if (depth > kMaxWalkDepth || size < kChunkHeaderSize) return kChunkErrDamaged;
    uint32_t type = 0;
    int32_t body = 0;
    if (OSIErr err = f->ReadLong(&type)) return err;
    if (OSIErr err = f->ReadLong(&body)) return err;
    if (body != size - kChunkHeaderSize) return kChunkErrDamaged;
    return WalkChunks(f, body, depth, true, model, ids);
}

[[nodiscard]] OSIErr WalkChunks(OSIFile* f, int32_t size, int depth, bool isRecord,
                                StepModel* model, std::vector<int32_t>* ids) {
    int32_t objectId = 0;
    bool haveId = false;
    std::vector<int32_t> keyIds;
    const OSIErr err = ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        if (!isRecord) {
            // Inside a keyframe: only its id matters here.
            if (tag == kKFChunkId && n >= 4) {
                int32_t id = 0;
                if (OSIErr e = f->ReadLong(&id)) return e;
                ids->push_back(id);
            }
            return kOSINoErr;
        }
        if (tag == kChunkId && n >= 8) {
            if (OSIErr e = f->ReadLong(&objectId)) return e;
            haveId = true;
            return kOSINoErr;
        }
        if (tag == kChunkChild) return WalkRecord(f, n, depth + 1, model, ids);
        if (tag == kChunkKeyFrame) return WalkChunks(f, n, depth + 1, false, model, &keyIds);
        return kOSINoErr;
    });
    if (err) return err;
    if (isRecord && haveId) {
        ids->push_back(objectId);
        if (model) {
            StepModel::Keys& k = model->KeysOf(objectId);
            k.created.insert(k.created.end(), keyIds.begin(), keyIds.end());
        }
    }
    return kOSINoErr;
}

// A whole object record read into a fresh object of its class, which is then dropped: the
// step's NEW records must build their objects before anything in the scene changes.
[[nodiscard]] OSIErr TrialRead(OSIFile* f, OSIType type, int32_t body) {
    if (Object::IsSingletonType(type)) return kOSINoErr; // filled in place; its walk was checked
    Object* trial = Object::Create(type);
    if (!trial) return kOSIErrMemory;
    const OSIErr err = trial->Read(f, body);
    delete trial;
    return err;
}

struct RecordHeader {
    uint32_t direction = 0;
    uint32_t event = 0;
    int32_t size = 0;
    int32_t end = 0; // stream position after the body
};

// Reads the next record header; `atEnd` at the END tag, or at `stop` (an open step's end).
[[nodiscard]] OSIErr NextRecord(OSIFile* f, RecordHeader* r, bool* atEnd, int32_t stop) {
    *atEnd = false;
    if (f->Position() == stop) {
        *atEnd = true;
        return kOSINoErr;
    }
    if (OSIErr err = f->ReadLong(&r->direction)) return err;
    if (r->direction == kUndoEnd) {
        *atEnd = true;
        return kOSINoErr;
    }
    if (r->direction != kUndoDirection && r->direction != kRedoDirection) return kChunkErrDamaged;
    if (OSIErr err = f->ReadLong(&r->event)) return err;
    if (OSIErr err = f->ReadLong(&r->size)) return err;
    const int32_t left = (stop >= 0 ? stop : f->Length()) - f->Position();
    if (r->size < 0 || r->size > left) return kChunkErrDamaged;
    r->end = f->Position() + r->size;
    return kOSINoErr;
}

bool Ask(int32_t idOrValue, OSIType event) {
    return !gState.judge || gState.judge->Accepts(idOrValue, event);
}

// Checks one record of the replayed direction; `refused` when the workspace says no.
[[nodiscard]] OSIErr CheckRecord(OSIFile* f, const RecordHeader& r, StepModel* m, bool* refused) {
    const int32_t n = r.size;
    int32_t id = 0, second = 0;
    auto readIds = [&](int count) -> OSIErr {
        if (n < 4 * count) return kChunkErrDamaged;
        if (OSIErr err = f->ReadLong(&id)) return err;
        return count > 1 ? f->ReadLong(&second) : kOSINoErr;
    };
    switch (r.event) {
    case kUndoNew: {
        if (!Ask(-1, kUndoNew)) *refused = true;
        const int32_t start = f->Position();
        std::vector<int32_t> ids;
        if (OSIErr err = WalkRecord(f, n, 0, m, &ids)) return err;
        if (OSIErr err = f->Seek(0, start)) return err;
        uint32_t type = 0;
        int32_t body = 0;
        if (OSIErr err = f->ReadLong(&type)) return err;
        if (OSIErr err = f->ReadLong(&body)) return err;
        if (OSIErr err = TrialRead(f, type, body)) return err;
        for (int32_t created : ids) {
            m->created.push_back(created);
            m->deleted.erase(std::remove(m->deleted.begin(), m->deleted.end(), created),
                             m->deleted.end());
        }
        return kOSINoErr;
    }
    case kUndoDelete:
        if (!Ask(-1, kUndoDelete)) *refused = true;
        if (OSIErr err = readIds(1)) return err;
        m->Delete(id);
        return kOSINoErr;
    case kUndoChange: {
        if (OSIErr err = readIds(1)) return err;
        if (!Ask(id, kUndoChange)) *refused = true;
        if (!m->ObjectExists(id)) return kOSIErrOpen;
        const int32_t start = f->Position();
        uint32_t type = 0;
        if (n < 4 + kChunkHeaderSize) return kChunkErrDamaged;
        if (OSIErr err = f->ReadLong(&type)) return err;
        if (Object* o = m->Live(id); o && o->GetType() != type) return kChunkErrDamaged;
        if (OSIErr err = f->Seek(0, start)) return err;
        std::vector<int32_t> ids;
        return WalkRecord(f, n - 4, 0, nullptr, &ids);
    }
    case kUndoNewKey:
    case kUndoChangeKey: {
        const bool isNew = r.event == kUndoNewKey;
        if (OSIErr err = readIds(isNew ? 1 : 2)) return err;
        if (!Ask(isNew ? -1 : id, r.event)) *refused = true;
        if (!m->ObjectExists(id)) return kOSIErrOpen;
        if (!isNew && !m->KeyExists(id, second)) return kOSIErrOpen;
        const int32_t rest = n - (isNew ? 4 : 8);
        if (rest < kChunkHeaderSize) return kChunkErrDamaged;
        uint32_t tag = 0;
        int32_t body = 0;
        if (OSIErr err = f->ReadLong(&tag)) return err;
        if (OSIErr err = f->ReadLong(&body)) return err;
        if (tag != kChunkKeyFrame || body != rest - kChunkHeaderSize) return kChunkErrDamaged;
        std::vector<int32_t> keyIds;
        if (OSIErr err = WalkChunks(f, body, 1, false, nullptr, &keyIds)) return err;
        if (isNew) {
            StepModel::Keys& k = m->KeysOf(id);
            k.created.insert(k.created.end(), keyIds.begin(), keyIds.end());
        }
        return kOSINoErr;
    }
    case kUndoDeleteKey:
        if (!Ask(-1, kUndoDeleteKey)) *refused = true;
        if (OSIErr err = readIds(2)) return err;
        if (!m->ObjectExists(id) || !m->KeyExists(id, second)) return kOSIErrOpen;
        m->KeysOf(id).deleted.push_back(second);
        return kOSINoErr;
    case kUndoDeleteAllKeys:
        if (OSIErr err = readIds(1)) return err;
        if (!Ask(id, kUndoDeleteAllKeys)) *refused = true;
        if (!m->ObjectExists(id)) return kOSIErrOpen;
        m->KeysOf(id).allDeleted = true;
        m->KeysOf(id).created.clear();
        return kOSINoErr;
    case kUndoChangeParent:
        if (!Ask(-1, kUndoChangeParent)) *refused = true;
        if (OSIErr err = readIds(2)) return err;
        return m->ObjectExists(id) ? kOSINoErr : kOSIErrOpen;
    case kUndoWorkspaceNote:
        if (OSIErr err = readIds(1)) return err;
        if (!Ask(id, kUndoWorkspaceNote)) *refused = true;
        return kOSINoErr;
    default:
        return kOSINoErr; // beeped at and skipped when applied
    }
}

[[nodiscard]] OSIErr CheckLevel(OSIFile* f, uint32_t direction, int32_t stop, bool* refused) {
    StepModel model;
    for (;;) {
        RecordHeader r;
        bool atEnd = false;
        if (OSIErr err = NextRecord(f, &r, &atEnd, stop))
            return err == kOSIErrEOF ? kChunkErrDamaged : err;
        if (atEnd) return kOSINoErr;
        if (r.direction == direction) {
            OSIErr err = CheckRecord(f, r, &model, refused);
            if (err == kOSIErrEOF) err = kChunkErrDamaged;
            if (err) return err;
            if (f->Position() > r.end) return kChunkErrDamaged;
        }
        if (OSIErr err = f->Seek(0, r.end)) return err;
    }
}

bool StartsWithObjectId(uint32_t event) {
    switch (event) {
    case kUndoDelete:
    case kUndoChange:
    case kUndoNewKey:
    case kUndoDeleteKey:
    case kUndoDeleteAllKeys:
    case kUndoChangeKey:
    case kUndoChangeParent:
        return true;
    default:
        return false;
    }
}

void DeselectAll() {
    while (Object* o = Object::SelectionList()) {
        o->Deselect(nullptr);
        if (Object::SelectionList() == o) Object::RemoveFromSelection(o);
    }
}

bool IsInSubtree(Object* root, Object* o) {
    for (Object* a = o; a; a = a->GetParent()) {
        if (a == root) return true;
    }
    return false;
}

// The object's state at the replay's time from its keys. A revert keeps the placement it reads
// back, which is what the object held before its command (a move not yet keyed stays); its
// state (a mesh's vertices, which no record but the keys holds) comes from the keys again.
[[nodiscard]] OSIErr Settle(Object* o, float now, uint32_t parts) {
    return o->SetTime(now, gState.reverting ? parts & kKeyPartState : parts);
}

[[nodiscard]] OSIErr ApplyRecord(OSIFile* f, const RecordHeader& r) {
    const float now = CurrentTime();
    int32_t id = 0;
    if (StartsWithObjectId(r.event)) {
        if (OSIErr err = f->ReadLong(&id)) return err;
    }
    switch (r.event) {
    case kUndoNew: {
        uint32_t type = 0;
        int32_t body = 0;
        if (OSIErr err = f->ReadLong(&type)) return err;
        if (OSIErr err = f->ReadLong(&body)) return err;
        Object* o = Object::Create(type);
        if (!o) return kOSIErrMemory;
        const bool singleton = Object::IsSingletonType(type);
        if (OSIErr err = o->Read(f, body)) {
            if (!singleton) delete o;
            return err;
        }
        o->AdoptLoadedIds();
        Object* parent = singleton ? nullptr : Object::FindById(o->GetLoadedParentId());
        if (parent && parent != o && !IsInSubtree(o, parent)) {
            o->Unlink();
            parent->AddChild(o);
        }
        return Settle(o, now, 0xFFFFFFFF);
    }
    case kUndoDelete:
        if (Object* o = Object::FindById(id)) delete o;
        return kOSINoErr;
    case kUndoChange: {
        Object* o = Object::FindById(id);
        if (!o) return kOSIErrOpen;
        for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
            k->loadedId = k->id;
        uint32_t type = 0;
        int32_t body = 0;
        if (OSIErr err = f->ReadLong(&type)) return err;
        if (OSIErr err = f->ReadLong(&body)) return err;
        if (OSIErr err = o->Read(f, body)) return err;
        for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
            k->id = k->loadedId;
        return Settle(o, now, kKeyPartsAll);
    }
    case kUndoNewKey: {
        Object* o = Object::FindById(id);
        if (!o) return kOSIErrOpen;
        uint32_t tag = 0;
        int32_t body = 0;
        if (OSIErr err = f->ReadLong(&tag)) return err;
        if (OSIErr err = f->ReadLong(&body)) return err;
        if (body < o->KeyFrameMinBytes()) return kChunkErrDamaged;
        ObjectKF* k = nullptr;
        if (OSIErr err = o->NewKeyFrame(&k)) return err; // memory, or a key too large
        if (!k) return kOSIErrMemory;
        OSIErr err = k->Read(f, body);
        if (err) {
            o->DeleteKeyFrame(k);
            return err;
        }
        k->id = k->loadedId;
        return Settle(o, now, kKeyPartsAll);
    }
    case kUndoDeleteKey: {
        Object* o = Object::FindById(id);
        int32_t keyId = 0;
        if (OSIErr err = f->ReadLong(&keyId)) return err;
        ObjectKF* k = o ? o->FindKeyFrameById(keyId) : nullptr;
        if (!k) return kOSIErrOpen;
        o->DeleteKeyFrame(k);
        return Settle(o, now, kKeyPartsAll);
    }
    case kUndoDeleteAllKeys: {
        Object* o = Object::FindById(id);
        if (!o) return kOSIErrOpen;
        while (ObjectKF* k = o->KeyFrames())
            o->DeleteKeyFrame(k);
        return kOSINoErr;
    }
    case kUndoChangeKey: {
        Object* o = Object::FindById(id);
        int32_t keyId = 0;
        if (OSIErr err = f->ReadLong(&keyId)) return err;
        ObjectKF* k = o ? o->FindKeyFrameById(keyId) : nullptr;
        if (!k) return kOSIErrOpen;
        uint32_t tag = 0;
        int32_t body = 0;
        if (OSIErr err = f->ReadLong(&tag)) return err;
        if (OSIErr err = f->ReadLong(&body)) return err;
        if (OSIErr err = k->Read(f, body)) return err;
        return Settle(o, now, kKeyPartsAll);
    }
    case kUndoChangeParent: {
        Object* o = Object::FindById(id);
        if (!o) return kOSIErrOpen;
        int32_t parentId = 0;
        if (OSIErr err = f->ReadLong(&parentId)) return err;
        if (gState.meshKeys) gState.meshKeys->KeysToWorld(o, 0);
        o->Unlink();
        Object* parent = parentId >= 0 ? Object::FindById(parentId) : nullptr;
        // An object never goes below itself: that would close a loop in the tree.
        if (parent && !IsInSubtree(o, parent) && !Object::IsSingletonType(o->GetType()))
            parent->AddChild(o);
        else
            o->AddToScene();
        if (gState.meshKeys) gState.meshKeys->KeysFromWorld(o, 0);
        return kOSINoErr;
    }
    case kUndoWorkspaceNote:
        return kOSINoErr; // only for the check
    default:
        OSIBeep();
        return kOSINoErr;
    }
}
} // namespace

namespace {
// Replays one direction of the level in `f` up to its END tag or to `stop` (>= 0).
[[nodiscard]] OSIErr ReplayStream(OSIFile* f, OSIType direction, int32_t stop, bool* done) {
    *done = false;
    if (!f->IsOpen()) return kOSIErrOpen;
    bool refused = false;
    if (OSIErr err = CheckLevel(f, direction, stop, &refused)) return err;
    if (refused) return kOSINoErr;
    if (OSIErr err = f->Seek(0, 0)) return err;
    // The scene changes from here on: a save must write it again.
    SetDocumentModified();
    DeselectAll();
    for (;;) {
        RecordHeader r;
        bool atEnd = false;
        if (OSIErr err = NextRecord(f, &r, &atEnd, stop)) return err;
        if (atEnd) {
            *done = true;
            return kOSINoErr;
        }
        if (r.direction == direction) {
            if (OSIErr err = ApplyRecord(f, r)) return err;
        }
        if (OSIErr err = f->Seek(0, r.end)) return err;
    }
}

// The selection the step began with, each object found again by its id.
void RestoreSelection() {
    DeselectAll();
    for (const auto& [id, pickBits] : gState.selection) {
        Object* o = Object::FindById(id);
        if (!o) continue;
        o->flags = (o->flags & ~kObjectPickBits) | (pickBits & ~kObjectSelected);
        if (pickBits & kObjectSelected) (void)o->Select(nullptr);
    }
}

// A judge that takes every record: a revert puts back what its own command did, whatever
// the workspace would let the user undo.
class AcceptAll : public UndoWorkspaceJudge {
public:
    bool Accepts(int32_t, OSIType) const override { return true; }
};
} // namespace

[[nodiscard]] OSIErr UndoReplay(OSIType direction, bool* done) {
    return ReplayStream(&gState.reader, direction, -1, done);
}

[[nodiscard]] OSIErr undo::RevertOpenStep() {
    // Every change the command made follows a flush of the UNDO records that take it back.
    if (gState.flushedEnd <= 0) return kOSINoErr;
    const OSIFile& w = gState.writer.Stream();
    OSIFile& f = gState.reader;
    if (f.IsOpen()) (void)f.Close(); // a reader has nothing to lose
    if (OSIErr err = f.SetPath(w.GetPath())) return err;
    if (OSIErr err = f.Open(0)) return err;
    static const AcceptAll kAcceptAll;
    const UndoWorkspaceJudge* judge = gState.judge;
    gState.judge = &kAcceptAll;
    gState.reverting = true;
    bool done = false;
    Object::BeginReread();
    OSIErr err = ReplayStream(&f, kUndoDirection, gState.flushedEnd, &done);
    Object::EndReread();
    gState.judge = judge;
    gState.reverting = false;
    (void)f.Close();
    if (!err && !done) err = kOSIErrOpen;
    RestoreSelection();
    return err;
}

namespace {
[[nodiscard]] OSIErr ReplayLevel(int32_t level, OSIType direction, OSIType task, bool* done) {
    if (OSIErr err = UndoSelectLevel(level)) return err;
    OSIFile* f = &gState.reader;
    if (OSIErr err = f->SetPath(gState.level.GetPath())) return err;
    if (OSIErr err = f->Open(0)) return err;
    Object::BeginReread();
    const OSIErr err = UndoReplay(direction, done);
    Object::EndReread();
    const OSIErr closeErr = f->IsOpen() ? f->Close() : kOSINoErr;
    if (err) return err;
    if (closeErr) return closeErr;
    if (gState.taskRecorder) {
        gState.taskRecorder->RecordLong(int32_t(task));
        gState.taskRecorder->RecordLong(0);
    }
    return kOSINoErr;
}
} // namespace

[[nodiscard]] OSIErr Undo() {
    if (gState.current == gState.oldest) return kOSINoErr;
    const int32_t level = (gState.current + gState.count - 1) % gState.count;
    bool done = false;
    if (OSIErr err = ReplayLevel(level, kUndoDirection, kUndoDirection, &done)) return err;
    if (done) gState.current = level;
    return kOSINoErr;
}

[[nodiscard]] OSIErr Redo() {
    if (gState.current == gState.newest) return kOSINoErr;
    bool done = false;
    if (OSIErr err = ReplayLevel(gState.current, kRedoDirection, kRedoDirection, &done)) return err;
    if (done) gState.current = (gState.current + 1) % gState.count;
    return kOSINoErr;
}
