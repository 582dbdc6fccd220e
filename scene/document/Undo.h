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
// Opens a step; a journal that cannot be written is reported and returned.
[[nodiscard]] OSIErr UndoBegin();
// `valueOrMask` selects the chunks of CHG and CHGK and is the value of WSNT; `key` is used by
// NEWK, DELK and CHGK. An unknown event is refused with a beep. A failing record is reported
// (memory, too large, or a journal that cannot be written), returned, and marks the step as
// failed: every later record of the step returns the same status and writes nothing.
[[nodiscard]] OSIErr UndoRecord(OSIType direction, Object* object, OSIType event, ObjectKF* key,
                                uint32_t valueOrMask);
// A command calls this before each change it makes to the scene: the records taken so far are
// written out (a journal that cannot be written fails here, before anything changed), and from
// now on a failed step puts the scene back from its UNDO records.
[[nodiscard]] OSIErr UndoFlush();
// Ends the step; a step that could not be written whole does not move the ring. A failed step
// whose command had begun to change the scene (UndoFlush) is reverted as by UndoCancel.
[[nodiscard]] OSIErr UndoEnd();
[[nodiscard]] OSIErr UndoSuspend();
[[nodiscard]] OSIErr UndoResume();
// Drops the open step. When its command had begun to change the scene (UndoFlush), the UNDO
// records it wrote are replayed first and the selection is put back, so the scene is as it was
// when the step began; a revert that cannot be read is reported, and no later step can be
// redone.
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
// How many steps the journal has refused so far (each said once on the message line): a
// caller that hands on work compares the counts before and after it.
uint32_t UndoRefusedSteps();

// Tests: the record `after` records from now (0 the next) fails with `status`; negative: none.
// Returns how many records the switch it replaces still had to go (-1: none was pending).
int32_t UndoFailRecordForTests(int32_t after, OSIErr status);
// Tests: a record that would take a level past `bytes` fails as too large; 0 restores the
// limit of a file (2^31 - 1 bytes).
void UndoSetLevelLimitForTests(int32_t bytes);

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
