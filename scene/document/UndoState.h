// The journal's state shared by its recording, replay and keyframe-store files.
#pragma once
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Undo.h"
#include "scene/document/UndoServices.h"

namespace undo {
struct JournalState {
    int32_t current = 0;
    int32_t oldest = 0;
    int32_t newest = 0;
    int32_t count = kUndoLevelCount;
    OSIFileSpec level;      // the selected level's file
    OSIReplaceFile writer;  // the step being written
    OSIFile reader;         // the level being replayed
    OSIErr stepFailed = 0;  // first failure of the step being written
    int32_t recordsEnd = 0; // where the step's last whole record ends
    int32_t flushedEnd = 0; // where the records written out by the last UndoFlush end
    bool changing = false;  // the command has begun to change the scene (UndoFlush)
    bool reverting = false; // an open step is being put back (RevertOpenStep)
    // The steps refused since the start (UndoRefusedSteps).
    uint32_t refusedSteps = 0;
    // The selection when the step began (object id, pick bits), put back when it is reverted.
    std::vector<std::pair<int32_t, uint32_t>> selection;
    // Tests: the record this many records on fails with failStatus (-1: none); records that
    // would take a level past levelLimit bytes fail as too large.
    int32_t failAfter = -1;
    OSIErr failStatus = 0;
    int32_t levelLimit = INT32_MAX;
    const UndoWorkspaceJudge* judge = nullptr;
    UndoTaskRecorder* taskRecorder = nullptr;
    const UndoMeshKeys* meshKeys = nullptr;
    const UndoFieldValues* fieldValues = nullptr;
};
extern JournalState gState;
// Replays the UNDO records the open step holds and puts its selection back (UndoCancel).
[[nodiscard]] OSIErr RevertOpenStep();
} // namespace undo
