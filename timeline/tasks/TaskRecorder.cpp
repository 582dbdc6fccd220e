// The recorder's life and its recording calls: steps are gathered value by value and go to
// the scratch stream whole, so a pause (or a stroke's press) changes what is recorded only at
// a step's boundary and the stream never holds half a step.
#include "timeline/tasks/TaskRecorder.h"

#include <cstring>

#include "app/desk/ErrorReport.h"
#include "platform/events/OSIClock.h"

namespace {
TaskRecorder* gRecorder = nullptr;

uint32_t Bits(float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}
} // namespace

TaskRecorder::TaskRecorder() {
    lastListClickTime = float(OSIGetSeconds() - 1.0);
    gRecorder = this;
    SetTaskStepRecorder(this);
    RegisterUndoTaskRecorder(this);
}

TaskRecorder::~TaskRecorder() {
    EndRecording();
    if (GetTaskStepRecorder() == this) SetTaskStepRecorder(nullptr);
    RegisterUndoTaskRecorder(nullptr);
    if (gRecorder == this) gRecorder = nullptr;
}

TaskRecorder* TaskRecorder::Get() {
    return gRecorder;
}

void TaskRecorder::RecordLong(int32_t value) {
    AddWord(uint32_t(value));
}

void TaskRecorder::RecordFloat(float value) {
    AddWord(Bits(value));
}

void TaskRecorder::RecordValues(const float* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        AddWord(Bits(values[i]));
}

void TaskRecorder::AddWord(uint32_t word) {
    if (!recording) return;
    // A step is kept only when the recorder records it from its first value to its last; one
    // that would land inside a stroke's records is never kept.
    if (step_.empty()) stepDropped_ = false;
    if (paused || strokeOpen_) stepDropped_ = true;
    step_.push_back(word);
    if (step_.size() == 2) {
        const int32_t size = int32_t(word);
        // A size no step can have: the writer is at fault, and its step is lost.
        if (size < 0 || size % 4 != 0 || size > kMaxRecordedPayload) return DropStep();
        stepWordsLeft_ = size / 4;
    } else if (step_.size() > 2) {
        --stepWordsLeft_;
    }
    if (stepWordsLeft_ == 0) CommitStep();
}

void TaskRecorder::CommitStep() {
    if (!stepDropped_) {
        if (OSIFile* f = RecordingStream())
            RecordResult(f->WriteLongs(step_.data(), int32_t(step_.size())));
    }
    DropStep();
}

void TaskRecorder::DropStep() {
    step_.clear();
    stepWordsLeft_ = -1;
    stepDropped_ = false;
}

bool TaskRecorder::BeginStroke() {
    if (!recording || paused) return false;
    DropStep(); // a step cut short by the press would split the stroke's records
    strokeOpen_ = true;
    return true;
}

void TaskRecorder::EndStroke() {
    strokeOpen_ = false;
}

void TaskRecorder::TogglePause() {
    if (recording || playing) {
        paused = !paused;
        if (!step_.empty()) stepDropped_ = true;
    } else {
        paused = false;
    }
}

bool TaskRecorder::BeginRecording() {
    if (recording || playing || !taskFile.IsValid()) return false;
    (void)scratchStream.Close();
    scratchStream.Reset();
    OSIErr err = scratchStream.SetToUserResource(kScratchType, kScratchNumber);
    if (!err) err = scratchStream.Open(1);
    if (!err) err = scratchStream.Truncate();
    if (err) {
        (void)scratchStream.Close();
        ReportError(err);
        return false;
    }
    DropStep();
    strokeOpen_ = false;
    recording = true;
    SetRecordingStream(&scratchStream);
    return true;
}

void TaskRecorder::EndRecording() {
    if (!recording) return;
    DropStep(); // a step still unfinished is not part of the recording
    // A failed write was reported when it happened; a failure that shows only now, as the
    // stream's last bytes go out, is reported here. Either way nothing is spliced.
    bool failed = RecordingStream() == nullptr;
    SetRecordingStream(nullptr);
    if (!failed) {
        if (OSIErr err = scratchStream.Flush()) {
            failed = true;
            ReportError(err);
        }
    }
    if (!failed) (void)SpliceRecording();
    (void)scratchStream.Close();
    recording = false;
    paused = false;
    strokeOpen_ = false;
    stepCount = CountSteps();
}
