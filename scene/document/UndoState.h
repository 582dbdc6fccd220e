// The journal's state shared by its recording, replay and keyframe-store files.
#pragma once
#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Undo.h"
#include "scene/document/UndoServices.h"

namespace undo {
struct JournalState {
    int32_t current = 0;
    int32_t oldest = 0;
    int32_t newest = 0;
    int32_t count = kUndoLevelCount;
    OSIFileSpec level;     // the selected level's file
    OSIReplaceFile writer; // the step being written
    OSIFile reader;        // the level being replayed
    OSIErr stepFailed = 0; // first failure of the step being written
    const UndoWorkspaceJudge* judge = nullptr;
    UndoTaskRecorder* taskRecorder = nullptr;
    const UndoMeshKeys* meshKeys = nullptr;
    const UndoFieldValues* fieldValues = nullptr;
};
extern JournalState gState;
} // namespace undo
