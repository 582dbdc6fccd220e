// The frame's parts the commands reach: the workspace operations, the preferences window and
// the message for what is not there yet.
#include "app/commands/CommandTargets.h"

#include <memory>

#include "app/desk/AppDeskWindow.h"
#include "app/prefs/PreferencesWindow.h"
#include "app/workspace/WorkSpace.h"
#include "platform/app/OSIMain.h"
#include "platform/types/OSIStringList.h"

namespace {
constexpr int16_t kUnavailableStrings = 1001;
} // namespace

void RedrawCurrentWorkSpace() {
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), nullptr, 1);
}

void SelectAllInCurrentWorkSpace() {
    if (WorkSpace* ws = WorkSpace::GetCurrent()) ws->SelectAll();
}

void PreviousObjectInCurrentWorkSpace() {
    if (WorkSpace* ws = WorkSpace::GetCurrent()) ws->PreviousObject();
}

void NextObjectInCurrentWorkSpace() {
    if (WorkSpace* ws = WorkSpace::GetCurrent()) ws->NextObject();
}

void SelectWorkSpaceTab(int32_t tab) {
    if (gAppDesk) gAppDesk->SelectWorkSpaceTab(tab);
}

void OpenPreferencesWindow() {
    // A new window each time; one that cannot be built does not open.
    (void)PreferencesWindow::Create();
}

void ReportUnavailable(Unavailable what) {
    OSIBeep();
    if (!gAppDesk) return;
    std::unique_ptr<OSIStringList> lines(OSIStringList::Create(kUnavailableStrings));
    if (lines) gAppDesk->SetMessage(lines->GetItem(int32_t(what)));
}
