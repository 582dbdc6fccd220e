// The task palette's step list: one 12-pixel row per step of the task file (stroke steps have
// none), read afresh from the file's first byte for every draw and every click through the
// shared step walk, so a damaged file shows the rows before the damage and no more.
#include "app/tools/Tool.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "timeline/tasks/TasksPalette.h"

namespace {

constexpr int kPlain = 0;
constexpr int kBold = 2;

OSIColor Grey(uint8_t level) {
    OSIColor c;
    c.Set(level, level, level);
    return c;
}

OSIColor Background() {
    OSIColor c;
    c.SetNamed(2);
    return c;
}

// The text of the row of the step the walk stands on, with the stream at its payload.
OSIString RowText(const TaskStepWalk& walk, OSIFile& stream) {
    switch (walk.Id()) {
    case kTaskEndStep:
        return OSIString("<The End>");
    case kTaskUndoStep:
        return OSIString("Undo");
    case kTaskRedoStep:
        return OSIString("Redo");
    default:
        break;
    }
    OSIString text;
    if (Tool* tool = Tool::FindTool(walk.Id())) {
        (void)tool->DescribeStep(&stream, walk.Size(), text); // the walk moves on regardless
        return text;
    }
    return OSIString("<Unknown step>");
}

} // namespace

void TasksPalette::DrawStepList() {
    const OSIRect list = ListRect();
    ClipRect(&list);
    // Rows are counted wide: far down a long list they pass 16 bits.
    int64_t top = int64_t(list.top) - listScrollOffset;
    if (OpenTaskFileAt(0) == kOSINoErr) {
        TaskStepWalk walk(taskFile);
        while (walk.Next()) {
            if (!walk.IsRow()) continue;
            const int32_t at = walk.Offset();
            if (top + kRowHeight > list.top && top < list.bottom) {
                const bool inside = at >= startMarker && at <= endMarker;
                const OSIString text = RowText(walk, taskFile);
                OSIRect row;
                row.Set(list.left, int32_t(top), list.right, int32_t(top + kRowHeight));
                SetForeColor(Background());
                PaintRect(row);
                SetForeColor(Grey(inside ? 0 : 120));
                DrawString(int16_t(row.left + 5), row.top, text,
                           at == currentStepOffset ? kBold : kPlain);
            }
            top += kRowHeight;
        }
        (void)taskFile.Close();
    }
    if (top < list.bottom) {
        OSIRect rest = list;
        if (top > list.top) rest.top = int16_t(top);
        SetForeColor(Background());
        PaintRect(rest);
    }
    ClipRect(nullptr);
}

void TasksPalette::ListClicked(const OSIEvent* event) {
    if (recording || playing) return;
    const OSIRect list = ListRect();
    const OSIPoint p = event->where;
    int64_t top = int64_t(list.top) - listScrollOffset;
    if (OpenTaskFileAt(0) == kOSINoErr) {
        TaskStepWalk walk(taskFile);
        while (walk.Next()) {
            if (!walk.IsRow()) continue;
            const bool hit =
                p.h >= list.left && p.h < list.right && p.v >= top && p.v < top + kRowHeight;
            const int32_t at = walk.Offset();
            if (walk.Id() == kTaskEndStep) {
                if (hit) currentStepOffset = at;
                break;
            }
            if (!hit) {
                top += kRowHeight;
                continue;
            }
            Tool* tool = IsTaskToolStep(walk.Id()) ? Tool::FindTool(walk.Id()) : nullptr;
            if (tool) {
                if (at == currentStepOffset && event->when - lastListClickTime < kDoubleClickTime) {
                    (void)taskFile.Close();
                    // The editor reads the step itself; one it cannot read it reports.
                    (void)tool->EditStep(&taskFile, at);
                }
                lastListClickTime = event->when;
            }
            currentStepOffset = at;
            break;
        }
        if (taskFile.IsOpen()) (void)taskFile.Close();
    }
    InvalRect(&list);
}
