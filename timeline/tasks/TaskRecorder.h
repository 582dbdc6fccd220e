// TaskRecorder: the state and the operations of the one task recorder, without its window:
// the task file and its current step and markers, the scratch stream that takes a recording,
// the recording calls of the tools and the undo journal, the task-file operations (new file,
// splice, step count, step removal) and the replay run.
//
// The palette (`TasksPalette`) is this recorder with its window: it derives from BasePalette
// and from TaskRecorder, draws the step list and the lamps from the fields below, and its
// commands are these operations with the state checks, the redraws and the scroll bar around
// them: Record calls NewTaskFile when there is no task file, then BeginRecording; Stop calls
// EndRecording while recording; Pause calls TogglePause; Play is Play below; Delete calls
// RemoveStep. Step lists and clicks read the task file through TaskStepWalk.
#pragma once
#include <cstdint>
#include <vector>

#include "app/tools/TaskRecording.h"
#include "app/tools/TaskStepWalk.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"
#include "scene/document/UndoServices.h"

class Object;

class TaskRecorder : public TaskStepRecorder, public UndoTaskRecorder {
public:
    // The scratch stream's resource: `UNDO` 9999 in the per-user resource folder.
    static constexpr OSIType kScratchType = "UNDO"_4cc;
    static constexpr int32_t kScratchNumber = 9999;
    // The file type and kinds of task files.
    static constexpr OSIType kFileType = "TASK"_4cc;
    static constexpr uint32_t kSaveKind = 0x08000000;
    static constexpr uint32_t kOpenKind = 0x04000000;
    // The largest payload a recorded step may announce; every tool's is far smaller.
    static constexpr int32_t kMaxRecordedPayload = 1 << 16;

    // Becomes the one recorder: the tools and the undo journal record through it.
    TaskRecorder();
    // A recording still running is spliced in first (EndRecording); then neither the tools
    // nor the journal record through it any more.
    virtual ~TaskRecorder();
    TaskRecorder(const TaskRecorder&) = delete;
    TaskRecorder& operator=(const TaskRecorder&) = delete;

    // The one recorder, or null.
    static TaskRecorder* Get();

    // ---- Recording calls (tools and the undo journal) ----
    // Each value joins the step being written; a step goes to the scratch stream whole once
    // its last value has come, and only when the recorder was recording and not paused from
    // its first value to its last; otherwise it is dropped whole. Outside a recording they do
    // nothing.
    void RecordLong(int32_t value) override;
    void RecordFloat(float value) override;
    void RecordValues(const float* values, int32_t count) override;
    // A brush stroke is taken whole or not at all at its press: the pause does not reach it
    // until its bEND.
    bool BeginStroke() override;
    void EndStroke() override;

    // ---- Task file ----
    // Asks for a new task file (the save dialog over the task-file types) and writes the empty
    // task into it; cancel changes nothing; a failure is reported and leaves no task file, a
    // success clears the failure an earlier command left on the message line.
    void NewTaskFile();
    // The task file with the scratch stream's steps put in at the current step offset, written
    // through a temporary file: on any failure it is reported and the task file stays byte for
    // byte as it was. Markers behind the insertion point move on by the inserted length.
    // Always 0.
    [[nodiscard]] int16_t SpliceRecording();
    // The rows of the task file (every step but the stroke steps, the end step included, none
    // past a damage); 0 when it cannot be opened.
    [[nodiscard]] int32_t CountSteps();
    // Opens the task file for reading at the offset: 0, or the status (the file then closed).
    [[nodiscard]] OSIErr OpenTaskFileAt(int32_t offset);
    // 0 when `file` can be opened and its first step reads: a task file the list can show;
    // else the status of the open, or kOSIErrOpen. The file is left closed.
    [[nodiscard]] static OSIErr CheckTaskFile(OSIFile& file);

    // ---- The recorder's side of the palette's commands ----
    // The scratch stream made empty and opened, the recording flag set: true; false (nothing
    // changed) without a task file or when the stream cannot be made.
    bool BeginRecording();
    // The recording stopped: spliced in unless a write to the scratch stream failed (then
    // reported once, the task file as it was); recording and paused cleared; steps counted.
    void EndRecording();
    // While recording or playing the paused flag is toggled, else cleared. A step being
    // written when it changes is dropped whole.
    void TogglePause();
    // Removes the step at the current step offset with its stroke steps, through a temporary
    // file; markers behind it move back by the removed length and the steps are counted. 0
    // when removed or when there is nothing to remove (the end step, no readable file); a
    // failure is reported and returned, the file then as it was.
    [[nodiscard]] OSIErr RemoveStep();

    // ---- Replay ----
    // Plays the steps from the start marker to the end marker on the edited object.
    void Play();

    // ---- Recorder state ----
    float lastListClickTime = 0.0f; // seconds of the event clock
    int32_t listScrollOffset = 0;
    bool playing = false;
    bool recording = false;
    bool paused = false;
    int32_t currentStepOffset = 0;
    int32_t startMarker = 0;
    int32_t endMarker = kTaskMarkerToEnd;
    OSIFile taskFile;      // empty path: no task file
    OSIFile scratchStream; // open only while recording
    int32_t stepCount = 0;

protected:
    // What a replay run works on and how it shows each step; tests stand in for them.
    virtual Object* ReplayObject();
    virtual void ReplayRedraw();

private:
    // The task file, open for reading, written anew with the bytes from `from` to `to` replaced
    // by the first `length` bytes of `insert` (none when null); markers behind `from` follow.
    // 0 (the failure an earlier command left on the message line cleared), or the status of
    // the failure, reported, with the file and the markers as they were.
    [[nodiscard]] OSIErr ReplaceBytes(int32_t from, int32_t to, OSIFile* insert, int32_t length);
    void DropStep();
    void CommitStep();
    void AddWord(uint32_t word);

    // The step being written: its words so far; the words it still lacks once its size has
    // come (-1 before that); whether it is to be dropped.
    std::vector<uint32_t> step_;
    int32_t stepWordsLeft_ = -1;
    bool stepDropped_ = false;
    bool strokeOpen_ = false;
};
