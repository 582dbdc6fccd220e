// What the undo journal asks of the subsystems above the scene: small interfaces each declared
// here, implemented above and registered at start-up (null: none). Without one the journal
// does without: every step may be replayed, no task is recorded, keys keep their placement, and
// keys carry no vertex records or field values.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class Object;
class ObjectKF;
struct MeshKeyVertex;

// The current workspace's judgement of whether a step may be replayed there.
class UndoWorkspaceJudge {
public:
    virtual ~UndoWorkspaceJudge() = default;
    [[nodiscard]] virtual bool Accepts(int32_t idOrValue, OSIType event) const = 0;
};
void RegisterUndoWorkspaceJudge(const UndoWorkspaceJudge* judge);

// The task recorder, told of each replayed level's task and then of 0.
class UndoTaskRecorder {
public:
    virtual ~UndoTaskRecorder() = default;
    virtual void RecordLong(int32_t value) = 0;
};
void RegisterUndoTaskRecorder(UndoTaskRecorder* recorder);

// The mesh keys: conversions of an object's keys to world placement before it is unlinked from
// its parent and back under its new parent, and the per-vertex records of a mesh keyframe (null
// for keys without them).
class UndoMeshKeys {
public:
    virtual ~UndoMeshKeys() = default;
    virtual void KeysToWorld(Object* object, uint32_t flags) const = 0;
    virtual void KeysFromWorld(Object* object, uint32_t flags) const = 0;
    virtual MeshKeyVertex* KeyVertices(ObjectKF* key) const = 0;
};
void RegisterUndoMeshKeys(const UndoMeshKeys* keys);

// The field values of a volume object (key null) or of one of its keys, and their count; null
// for objects and keys that hold none.
class UndoFieldValues {
public:
    virtual ~UndoFieldValues() = default;
    virtual float* Values(Object* object, ObjectKF* key, int32_t* count) const = 0;
};
void RegisterUndoFieldValues(const UndoFieldValues* values);
