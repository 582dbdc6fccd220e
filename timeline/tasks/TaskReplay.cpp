// The replay run: the task file's steps from the start marker to the end marker handed back to
// their tools (stroke steps to the tool of their stroke, undo and redo steps to the journal),
// with a full redraw after each. The run ends at the first damage of the file (a stroke left
// open by it is ended by the tool that began it) and says so once, and it ends as soon as the
// edited object has left the scene (a replayed undo of its creation, a conversion that
// replaced it). A step the journal refuses changed nothing and has said why: the run ends
// there, the steps before it standing, rather than play the later ones on a document that
// lacks it.
#include "app/desk/ErrorReport.h"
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
    // The tool whose stroke has begun (a stroke record went to it) and whose bEND has not come
    // yet: the one tool that ends that stroke.
    Tool* openStroke = nullptr;
    bool damaged = false;
    bool refused = false;
    TaskStepWalk walk(taskFile);
    while (walk.Next()) {
        const uint32_t refusals = UndoRefusedSteps();
        const OSIType id = walk.Id();
        const int32_t size = walk.Size();
        if (id == kTaskStrokeContinue) {
            if (strokeTool) (void)strokeTool->ReplayContinue(&taskFile, size, &context);
            openStroke = strokeTool;
        } else if (id == kTaskStrokeEnd) {
            if (strokeTool) (void)strokeTool->ReplayEnd(&taskFile, size, &context);
            openStroke = nullptr;
        } else {
            // Any other step where the open stroke's bEND belongs: the file is damaged here.
            if (openStroke) {
                damaged = true;
                break;
            }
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
        refused = UndoRefusedSteps() != refusals;
        if (refused || id == kTaskEndStep || !Object::IsInScene(object)) break;
    }
    // A damage past the end marker is met only inside a stroke the run was still playing; the
    // walk leaves the file at the damaged step's first byte.
    if (walk.Stopped() == TaskStepWalk::Stop::kDamaged)
        damaged = openStroke || taskFile.Position() <= endMarker;
    // A stroke the damage or a refused step cut short gets an empty end record from its own
    // tool, which refuses it, taking back what the stroke had done.
    if (openStroke && (damaged || refused) && Object::IsInScene(object)) {
        (void)openStroke->ReplayEnd(&taskFile, 0, &context);
        ReplayRedraw();
    }
    if (taskFile.IsOpen()) (void)taskFile.Close();
    playing = false;
    if (damaged) ReportDamagedFile(taskFile, DamagedFile::kTaskPlayed);
}
