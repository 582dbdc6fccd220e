// The replay run: the task file's steps from the start marker to the end marker handed back to
// their tools (stroke steps to the tool of their stroke, undo and redo steps to the journal),
// with a full redraw after each. The walk ends at the first damage of the file, and the run
// ends as soon as the edited object has left the scene (a replayed undo of its creation, a
// conversion that replaced it).
#include "app/tools/Tool.h"
#include "app/tools/ToolContext.h"
#include "app/workspace/WorkSpace.h"
#include "scene/document/Undo.h"
#include "scene/object/Object.h"
#include "timeline/tasks/TaskRecorder.h"

Object* TaskRecorder::ReplayObject() {
    WorkSpace* workspace = WorkSpace::GetCurrent();
    return workspace ? workspace->GetEditedObject() : nullptr;
}

void TaskRecorder::ReplayRedraw() {
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), nullptr, kToolRedrawFull);
}

void TaskRecorder::Play() {
    ToolContext context; // its tablet at rest: out of proximity, pressure 1, no tilt
    if (recording || playing) return;
    Object* object = ReplayObject();
    if (!object) return;
    context.object = object;
    playing = true;
    if (OpenTaskFileAt(startMarker)) {
        playing = false;
        return;
    }
    Tool* strokeTool = nullptr;
    // A stroke whose records have begun and whose bEND has not come yet.
    bool strokeOpen = false;
    TaskStepWalk walk(taskFile);
    while (walk.Next()) {
        const OSIType id = walk.Id();
        const int32_t size = walk.Size();
        if (id == kTaskStrokeContinue) {
            if (strokeTool) (void)strokeTool->ReplayContinue(&taskFile, size, &context);
            strokeOpen = strokeTool != nullptr;
        } else if (id == kTaskStrokeEnd) {
            if (strokeTool) (void)strokeTool->ReplayEnd(&taskFile, size, &context);
            strokeOpen = false;
        } else {
            if (walk.Offset() > endMarker) break;
            if (id == kTaskUndoStep) {
                (void)Undo();
            } else if (id == kTaskRedoStep) {
                (void)Redo();
            } else {
                Tool* tool = id == kTaskEndStep ? nullptr : Tool::FindTool(id);
                if (tool && !tool->AcceptsObject(object)) tool = nullptr;
                strokeTool = tool;
                if (tool) (void)tool->ReplayStep(&taskFile, size, &context);
            }
        }
        ReplayRedraw();
        if (id == kTaskEndStep || !Object::IsInScene(object)) break;
    }
    // A stroke the file cut short gets an empty end record, which its tool refuses, taking
    // back what the stroke had done.
    if (strokeOpen && walk.Stopped() == TaskStepWalk::Stop::kDamaged && Object::IsInScene(object))
        (void)strokeTool->ReplayEnd(&taskFile, 0, &context);
    if (taskFile.IsOpen()) (void)taskFile.Close();
    playing = false;
}
