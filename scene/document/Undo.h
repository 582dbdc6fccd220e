// The undo and redo journal: each change to the scene is one step of records saying how to take
// it back ('UNDO') and make it again ('REDO'), kept in a ring of 32 level files (resource type
// 'UNDO' in the per-user resource folder); Undo and Redo replay one direction of one level.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class Object;
class ObjectKF;
struct MeshKeyVertex;

constexpr OSIType kUndoDirection = "UNDO"_4cc;
constexpr OSIType kRedoDirection = "REDO"_4cc;
constexpr OSIType kUndoNew = "NEW "_4cc;
constexpr OSIType kUndoDelete = "DEL "_4cc;
constexpr OSIType kUndoChange = "CHG "_4cc;
constexpr OSIType kUndoNewKey = "NEWK"_4cc;
constexpr OSIType kUndoDeleteKey = "DELK"_4cc;
constexpr OSIType kUndoDeleteAllKeys = "DAKF"_4cc;
constexpr OSIType kUndoChangeKey = "CHGK"_4cc;
constexpr OSIType kUndoChangeParent = "CHGP"_4cc;
constexpr OSIType kUndoWorkspaceNote = "WSNT"_4cc;
constexpr OSIType kUndoEnd = "END "_4cc;
constexpr int32_t kUndoLevelCount = 32;

// Ring state, for the tests and the info windows.
struct UndoRing {
    int32_t current;
    int32_t oldest;
    int32_t newest;
    int32_t count;
};
UndoRing UndoGetRing();
// Puts back a ring taken by UndoGetRing (a document put back after a failed "save as").
void UndoRestoreRing(const UndoRing& ring);

[[nodiscard]] OSIErr UndoReset();
[[nodiscard]] OSIErr UndoSelectLevel(int32_t level);
[[nodiscard]] OSIErr UndoBegin();
// `valueOrMask` selects the chunks of CHG and CHGK and is the value of WSNT; `key` is used by
// NEWK, DELK and CHGK. An unknown event is refused with a beep. A failing write is reported,
// returned, and marks the step as failed.
[[nodiscard]] OSIErr UndoRecord(OSIType direction, Object* object, OSIType event, ObjectKF* key,
                                uint32_t valueOrMask);
// Ends the step; a step that could not be written whole does not move the ring.
[[nodiscard]] OSIErr UndoEnd();
[[nodiscard]] OSIErr UndoSuspend();
[[nodiscard]] OSIErr UndoResume();
[[nodiscard]] OSIErr UndoCancel();
[[nodiscard]] OSIErr Undo();
[[nodiscard]] OSIErr Redo();
// Replays one direction of the selected, open level; the level is checked whole first, so a
// refused or damaged level changes nothing.
[[nodiscard]] OSIErr UndoReplay(OSIType direction, bool* done);
// 0 when the previous step holds this object's CHGK records of both directions (read into
// the two keys), else 1.
[[nodiscard]] OSIErr UndoReplayKeyFrameChanges(Object* object, ObjectKF* redoKey,
                                               ObjectKF* undoKey);
[[nodiscard]] OSIErr UndoShutdown();

// Keyframe store operations, each one whole step.
[[nodiscard]] OSIErr StoreVertexPositionsInKeyFrame(Object* object);
[[nodiscard]] OSIErr StoreVertexColoursInKeyFrame(Object* object);
[[nodiscard]] OSIErr StoreVertexAttributesInKeyFrame(Object* object);
[[nodiscard]] OSIErr StoreObjectInKeyFrame(Object* object);
// The field values of a volume object into its key at the current time (as many as both hold).
[[nodiscard]] OSIErr StoreWaxGridInKeyFrame(Object* object);
[[nodiscard]] OSIErr StoreSelectionTransformsInKeyFrames();
[[nodiscard]] OSIErr RecordFlagsChange(Object* object, uint32_t oldFlags, uint32_t newFlags);
[[nodiscard]] OSIErr RecordVertexColourChange(Object* object);
