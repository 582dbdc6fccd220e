// The recorder's operations on its task file: a new empty task, the splice of a recording, the
// removal of a step and the step count. Every change is written whole to a temporary file
// beside the task file and renamed over it, so a failure leaves the file byte for byte as it
// was; the recorder's offsets change only once the new file stands.
#include <algorithm>

#include "app/desk/ErrorReport.h"
#include "platform/io/OSIReplaceFile.h"
#include "platform/io/PlugInRecord.h"
#include "timeline/tasks/TaskRecorder.h"

namespace {

// Walks from the start of the stream to the row step whose header is at `offset`: true with
// the walk standing on it; false when no row step starts there (the file changed elsewhere,
// or is damaged before it).
bool WalkToRow(TaskStepWalk& walk, int32_t offset) {
    while (walk.Next()) {
        if (walk.Offset() == offset) return walk.IsRow();
        if (walk.Offset() > offset) return false;
    }
    return false;
}

// Markers behind `at` moved by `delta` bytes, kept within 0..kTaskMarkerToEnd.
void MoveMarker(int32_t& marker, int32_t at, int32_t delta) {
    if (marker <= at) return;
    const int64_t moved = int64_t(marker) + delta;
    marker = int32_t(std::clamp<int64_t>(moved, 0, kTaskMarkerToEnd));
}

} // namespace

OSIErr TaskRecorder::OpenTaskFileAt(int32_t offset) {
    if (!taskFile.IsValid()) return kOSIErrOpen;
    if (taskFile.IsOpen()) (void)taskFile.Close();
    if (OSIErr err = taskFile.Open(0)) return err;
    const OSIErr err = offset >= 0 ? taskFile.Seek(0, offset) : kOSIErrOpen;
    if (err) (void)taskFile.Close();
    return err;
}

OSIErr TaskRecorder::CheckTaskFile(OSIFile& file) {
    // The open refuses what is not a regular file (a FIFO) without waiting for a writer.
    if (OSIErr err = file.Open(0)) return err;
    // No step at the start: random bytes, an empty file, something else altogether. A file
    // damaged further on is still opened; its list and its replay end at the damage.
    TaskStepWalk walk(file);
    const bool readable = walk.Next();
    (void)file.Close();
    return readable ? kOSINoErr : kOSIErrOpen;
}

void TaskRecorder::NewTaskFile() {
    OSIFile chosen;
    if (taskFile.IsValid() && chosen.SetPath(taskFile.GetPath())) return;
    PlugInRecord* type = nullptr;
    if (chosen.SaveDialog(PlugInsOfKind(kSaveKind), &type) != kOSINoErr) return;
    // The empty task: the end step alone, in place of whatever the file held.
    OSIReplaceFile out;
    OSIErr err = out.Begin(chosen);
    if (!err) err = out.Stream().WriteLong(int32_t(kTaskEndStep));
    if (!err) err = out.Stream().WriteLong(0);
    if (!err)
        err = out.Commit();
    else
        out.Abandon();
    if (!err) err = taskFile.SetPath(chosen.GetPath());
    if (err) {
        ReportError(err);
        taskFile.Reset();
        return;
    }
    currentStepOffset = 0;
    startMarker = 0;
    endMarker = kTaskMarkerToEnd;
    ClearMessageLine();
}

OSIErr TaskRecorder::ReplaceBytes(int32_t from, int32_t to, OSIFile* insert, int32_t length) {
    OSIReplaceFile out;
    OSIErr err = out.Begin(taskFile);
    OSIFile& target = out.Stream();
    if (!err) err = taskFile.Seek(0, 0);
    if (!err) err = target.CopyFrom(taskFile, from);
    if (!err && insert) err = insert->Seek(0, 0);
    if (!err && insert) err = target.CopyFrom(*insert, length);
    if (!err) err = taskFile.Seek(0, to);
    if (!err) err = target.CopyRestFrom(taskFile);
    if (taskFile.IsOpen()) (void)taskFile.Close();
    if (!err)
        err = out.Commit();
    else
        out.Abandon();
    if (err) {
        ReportError(err);
        return err;
    }
    const int32_t delta = (insert ? length : 0) - (to - from);
    MoveMarker(startMarker, from, delta);
    MoveMarker(endMarker, from, delta);
    ClearMessageLine();
    return kOSINoErr;
}

int16_t TaskRecorder::SpliceRecording() {
    const int32_t inserted = scratchStream.IsOpen() ? scratchStream.Length() : 0;
    if (inserted <= 0) return 0; // nothing recorded: the task file as it was
    const int32_t at = currentStepOffset;
    if (OSIErr err = OpenTaskFileAt(0)) {
        ReportError(err);
        return 0;
    }
    // Only in front of a row step: anywhere else the recording would split a step.
    TaskStepWalk walk(taskFile);
    if (!WalkToRow(walk, at)) {
        (void)taskFile.Close();
        ReportError(kOSIErrOpen);
        return 0;
    }
    (void)ReplaceBytes(at, at, &scratchStream, inserted);
    return 0;
}

int32_t TaskRecorder::CountSteps() {
    if (OpenTaskFileAt(0)) return 0;
    int32_t count = 0;
    TaskStepWalk walk(taskFile);
    while (walk.Next())
        if (walk.IsRow()) ++count;
    (void)taskFile.Close();
    return count;
}

OSIErr TaskRecorder::RemoveStep() {
    const int32_t from = currentStepOffset;
    if (OpenTaskFileAt(0)) return kOSINoErr;
    TaskStepWalk walk(taskFile);
    if (!WalkToRow(walk, from) || walk.Id() == kTaskEndStep) {
        (void)taskFile.Close();
        return kOSINoErr;
    }
    // The step and the stroke steps that follow it.
    int32_t to = walk.PayloadEnd();
    while (walk.Next() && !walk.IsRow())
        to = walk.PayloadEnd();
    if (OSIErr err = ReplaceBytes(from, to, nullptr, 0)) return err;
    stepCount = CountSteps();
    return kOSINoErr;
}
