// The task palette's commands: record, stop, pause, close and open a task file, delete and edit
// the current step and set the markers. Each refuses silently (no message, no beep) what the
// recorder's state does not allow; the recorder's part does the file work.
#include "app/desk/ErrorReport.h"
#include "app/tools/Tool.h"
#include "platform/io/PlugInRecord.h"
#include "timeline/tasks/TasksPalette.h"

void TasksPalette::Record() {
    if (playing || recording) return;
    if (!taskFile.IsValid()) NewTaskFile();
    if (taskFile.IsValid()) (void)BeginRecording(); // a stream that cannot be made is reported
    Refresh();
}

void TasksPalette::Stop() {
    if (recording) {
        EndRecording();
        UpdateScrollBar();
        Refresh();
    } else if (playing) {
        playing = false;
        paused = false;
        Refresh();
    }
}

void TasksPalette::Pause() {
    TogglePause();
    Refresh();
}

void TasksPalette::CloseTaskFile() {
    if (recording || playing || paused) return;
    taskFile.Reset();
    stepCount = CountSteps();
    UpdateScrollBar();
    const OSIRect list = ListRect();
    InvalRect(&list);
}

void TasksPalette::OpenTaskFile() {
    if (recording || playing) return;
    OSIFile chosen;
    PlugInRecord* accepted = nullptr;
    if (chosen.OpenDialog(PlugInsOfKind(kOpenKind), &accepted, nullptr) != kOSINoErr) return;
    // A file the list cannot show is named with the reason; the task open before stays.
    if (const OSIErr err = CheckTaskFile(chosen)) {
        ReportOpenError(err, chosen, FileKind::kTask);
        return;
    }
    taskFile.Reset();
    if (taskFile.SetPath(chosen.GetPath()) != kOSINoErr) return; // the dialog's path fits
    ClearMessageLine();
    currentStepOffset = 0;
    startMarker = 0;
    endMarker = kTaskMarkerToEnd;
    stepCount = CountSteps();
    UpdateScrollBar();
    const OSIRect list = ListRect();
    InvalRect(&list);
}

OSIType TasksPalette::CurrentStepId() {
    if (OpenTaskFileAt(currentStepOffset) != kOSINoErr) return 0;
    TaskStepWalk walk(taskFile);
    const OSIType id = walk.Next() ? walk.Id() : 0;
    (void)taskFile.Close();
    return id;
}

void TasksPalette::DeleteStep() {
    if (!IdleWithFile()) return;
    const OSIType id = CurrentStepId();
    if (id == 0 || id == kTaskEndStep) return; // no readable step, or the end step
    if (RemoveStep() != kOSINoErr) return;     // reported, the file as it was
    UpdateScrollBar();
    Refresh();
}

void TasksPalette::EditStep() {
    if (!IdleWithFile()) return;
    const OSIType id = CurrentStepId();
    if (id == 0 || !IsTaskToolStep(id)) return;
    // The tool's editor opens on the step; one that cannot read it reports that itself.
    if (Tool* tool = Tool::FindTool(id)) (void)tool->EditStep(&taskFile, currentStepOffset);
}

void TasksPalette::SetStartMarker() {
    if (!IdleWithFile()) return;
    startMarker = currentStepOffset;
    if (endMarker < startMarker) startMarker = endMarker;
    Refresh();
}

void TasksPalette::SetEndMarker() {
    if (!IdleWithFile()) return;
    endMarker = currentStepOffset;
    if (endMarker < startMarker) endMarker = startMarker;
    Refresh();
}
