// The one walk over the steps of a task stream (a step: id, payload size, payload, all
// big-endian): counting, listing, clicking, replaying, deleting and editing steps all read
// through it. It stops after the end step and at the first sign of damage: the end of the
// file, a failed read, a size below 0 or past the end of the file, or a stroke step (bCON,
// bEND) where none may stand. Before each header it puts the stream at the end of the last
// payload, whatever its reader left unread or read too far, so every step moves it on by at
// least a header and a walk over n bytes ends within n / 8 steps.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class OSIFile;

// Step ids that name no tool.
constexpr OSIType kTaskEndStep = "END "_4cc;
constexpr OSIType kTaskUndoStep = "UNDO"_4cc;
constexpr OSIType kTaskRedoStep = "REDO"_4cc;
constexpr OSIType kTaskStrokeContinue = "bCON"_4cc;
constexpr OSIType kTaskStrokeEnd = "bEND"_4cc;
// Bytes of a step's header (id and size).
constexpr int32_t kTaskStepHeaderBytes = 8;
// The end marker that stands for the end of the task.
constexpr int32_t kTaskMarkerToEnd = 0x7FFFFFFF;

constexpr bool IsTaskStrokeStep(OSIType id) {
    return id == kTaskStrokeContinue || id == kTaskStrokeEnd;
}
// A tool's step (one that may open a stroke): none of the ids above.
constexpr bool IsTaskToolStep(OSIType id) {
    return id != kTaskEndStep && id != kTaskUndoStep && id != kTaskRedoStep &&
           !IsTaskStrokeStep(id);
}

class TaskStepWalk {
public:
    // Why the walk stopped.
    enum class Stop : int32_t {
        kNone,    // still walking
        kEndStep, // after the end step
        kDamaged, // end of file, failed read, bad size or a stray stroke step
    };

    // A walk from the stream's position, which must be a step header. `previous` is the id of
    // the step before it when the walk starts inside a stroke (the brush step editor starts
    // after a tool step); 0 when a stroke step may not stand first.
    explicit TaskStepWalk(OSIFile& stream, OSIType previous = 0);

    // The next step: true with its header read and the stream at its payload; false when the
    // walk is over (see `Stopped`), after a damage with the stream back at the first byte of
    // the damaged step. The end step is handed out like any other; the call after it answers
    // false.
    [[nodiscard]] bool Next();
    // Puts the stream back at the header of the step that Next handed out, so that a writer
    // can copy that step on unchanged: 0, or the stream's status.
    [[nodiscard]] OSIErr BackToHeader();

    int32_t Offset() const { return offset_; } // of the current step's header
    OSIType Id() const { return id_; }
    int32_t Size() const { return size_; }
    int32_t PayloadEnd() const { return offset_ + kTaskStepHeaderBytes + size_; }
    // The current step has a row in the step list (every step but a stroke step).
    bool IsRow() const { return !IsTaskStrokeStep(id_); }
    Stop Stopped() const { return stop_; }

private:
    OSIFile& stream_;
    OSIType previous_ = 0;
    int32_t offset_ = -1;
    OSIType id_ = 0;
    int32_t size_ = 0;
    Stop stop_ = Stop::kNone;
};
