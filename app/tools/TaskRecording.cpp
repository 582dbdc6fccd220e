/*
 * Sends the tools' values to the registered recorder or, without one, straight to the stream.
 * There the first failed write sets gFailed, and RecordingStream answers null until
 * SetRecordingStream clears the flag.
 */
#include "app/tools/TaskRecording.h"

#include "app/desk/ErrorReport.h"
#include "platform/io/OSIFile.h"

namespace {
OSIFile* gStream = nullptr;
bool gFailed = false;
TaskStepRecorder* gRecorder = nullptr;
} // namespace

void SetTaskStepRecorder(TaskStepRecorder* recorder) {
    gRecorder = recorder;
}

TaskStepRecorder* GetTaskStepRecorder() {
    return gRecorder;
}

OSIFile* BeginStrokeRecording() {
    OSIFile* f = RecordingStream();
    if (!f || !gRecorder) return f;
    // The recorder is asked only when a stream is usable; its refusal leaves the stroke
    // unrecorded.
    return gRecorder->BeginStroke() ? f : nullptr;
}

void EndStrokeRecording() {
    if (gRecorder) gRecorder->EndStroke();
}

void SetRecordingStream(OSIFile* stream) {
    gStream = stream;
    gFailed = false;
}

OSIFile* RecordingStream() {
    return gFailed ? nullptr : gStream;
}

void RecordResult(OSIErr status) {
    if (status == kOSINoErr || gFailed || !gStream) return;
    gFailed = true;
    ReportError(status);
}

void RecordLong(int32_t value) {
    if (gRecorder) return gRecorder->RecordLong(value);
    if (OSIFile* f = RecordingStream()) RecordResult(f->WriteLong(value));
}

void RecordFloat(float value) {
    if (gRecorder) return gRecorder->RecordFloat(value);
    if (OSIFile* f = RecordingStream()) RecordResult(f->WriteFloat(value));
}

void RecordValues(const float* values, int32_t count) {
    if (gRecorder) return gRecorder->RecordValues(values, count);
    if (OSIFile* f = RecordingStream()) RecordResult(f->WriteLongs(values, count));
}

void SkipStepPayload(OSIFile* stream, int32_t start, int32_t size) {
    // A payload of 24 bytes begun at 100 leaves the stream at 124. A negative size skips the first
    // seek and goes straight to the end.
    if (size < 0 || stream->Seek(0, start + size)) (void)stream->Seek(2, 0);
}
