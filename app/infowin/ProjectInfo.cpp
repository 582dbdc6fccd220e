// The Project's info window: OK journals the time settings before and after as one step.
#include "app/infowin/ProjectInfo.h"

#include <stdexcept>

#include "app/desk/ErrorReport.h"
#include "app/infowin/InfoControls.h"
#include "app/infowin/InfoWindowSupport.h"
#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"

namespace {
// Loads the project's start, current and end time into three controls and, on OK, writes them back
// as one undo step. The settings are recorded before and after the change. If a record or the end
// of the step fails, the project keeps or regains its old times and the window stays open.
constexpr int32_t kStart = 100, kCurrent = 101, kEnd = 102;
constexpr uint32_t kSettingsMask = 0x4;

} // namespace

ProjectInfo::ProjectInfo() : OSIWindow(kTemplate, kCloseBox) {
    Project* p = Project::Instance();
    if (!p) throw std::runtime_error("no document");
    BeginDraw();
    InfoSetFloat(this, kStart, p->startTime);
    InfoSetFloat(this, kCurrent, p->currentTime);
    InfoSetFloat(this, kEnd, p->endTime);
    EndDraw();
    Show(true);
}

void ProjectInfo::ControlChanged(OSIEvent& event) {
    if (event.message == 0) Accept();
    if (event.message == 1) Close();
}

void ProjectInfo::Accept() {
    // Looked up again because the project may have gone since the window opened; there is then
    // nothing to store.
    Project* p = Project::Instance();
    if (!p) {
        Close();
        return;
    }
    InfoSceneLock lock;
    // A step the journal cannot keep (it says why) leaves the settings as they were.
    UndoStep step;
    if (step.Begin() || step.Record(kUndoDirection, p, kUndoChange, nullptr, kSettingsMask))
        return;
    const float oldStart = p->startTime, oldEnd = p->endTime, oldTime = p->currentTime;
    p->startTime = InfoFloat(this, kStart);
    p->endTime = InfoFloat(this, kEnd);
    // Keeps the end at least 0.01 after the start: start 5 with end 3 gives an end of 5.01.
    if (p->endTime < p->startTime + kMinimumRange) p->endTime = p->startTime + kMinimumRange;
    // Set after the range, so the new start and end are already in place when SetTime runs; the
    // failure path below keeps the same order.
    p->SetTime(InfoFloat(this, kCurrent));
    if (step.Record(kRedoDirection, p, kUndoChange, nullptr, kSettingsMask) || step.End()) {
        step.Cancel();
        p->startTime = oldStart;
        p->endTime = oldEnd;
        p->SetTime(oldTime);
        return;
    }
    Close();
}

void ProjectInfo::Close() {
    OSIPostCloseWindow(this);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}
