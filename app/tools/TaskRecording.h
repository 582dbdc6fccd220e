// The stream the tools record their task steps into while the task recorder records (and is
// not paused). A step is the tool's id, the payload size and the payload, each value 32 bits,
// big-endian. Without a stream every call here does nothing. A failed write is reported and
// the caller goes on; the rest of the recording on that stream is then dropped, so one failure
// is reported once. When the task recorder above the tools is registered, the values go to it
// (it keeps a step whole or drops it whole) and it hands each brush stroke the stream.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class OSIFile;

// The task recorder as the tools see it; registered at start-up (null: none).
class TaskStepRecorder {
public:
    virtual ~TaskStepRecorder() = default;
    virtual void RecordLong(int32_t value) = 0;
    virtual void RecordFloat(float value) = 0;
    virtual void RecordValues(const float* values, int32_t count) = 0;
    // A brush stroke begins at its press: true when it is to be recorded, whole, into
    // RecordingStream() up to its bEND, whatever happens to the pause meanwhile.
    virtual bool BeginStroke() = 0;
    // The stroke's bEND is written (or the stroke was not recorded).
    virtual void EndStroke() = 0;
};
void SetTaskStepRecorder(TaskStepRecorder* recorder);
TaskStepRecorder* GetTaskStepRecorder();

// The stream for a brush stroke beginning now, null when it is not recorded; each stream the
// call hands out is ended by EndStrokeRecording once the stroke's bEND is written.
OSIFile* BeginStrokeRecording();
void EndStrokeRecording();

// Null when nothing records.
void SetRecordingStream(OSIFile* stream);
// Null when nothing records or when a write to the stream has failed.
OSIFile* RecordingStream();
// The end of a write to the recording stream: a failure is reported and stops the recording.
void RecordResult(OSIErr status);

void RecordLong(int32_t value);
void RecordFloat(float value);
// Count 32-bit values (a 4 x 4 matrix is 16).
void RecordValues(const float* values, int32_t count);

// Where a replay leaves the stream: the end of the payload that began at `start`, or the file's
// end for a payload the file cuts short (or a negative size). The player reads the next step
// from there.
void SkipStepPayload(OSIFile* stream, int32_t start, int32_t size);
