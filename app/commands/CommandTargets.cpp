// The frame's parts the commands reach: the workspace operations, the preferences window and
// the message for what is not there yet.
#include "app/commands/CommandTargets.h"

#include <memory>

#include "app/desk/AppDeskWindow.h"
#include "app/prefs/Preferences.h"
#include "platform/app/OSIMain.h"
#include "platform/types/OSIStringList.h"

namespace {
constexpr int16_t kUnavailableStrings = 1001;
} // namespace

void RedrawCurrentWorkSpace() {}
void SelectAllInCurrentWorkSpace() {}
void PreviousObjectInCurrentWorkSpace() {}
void NextObjectInCurrentWorkSpace() {}
void SelectWorkSpaceTab(int32_t) {}

void EnterDocumentWorkSpace() {
    if (!gAppDesk) return;
    gAppDesk->SetBarMode(1);
    gAppDesk->SetSelectedItem(gPreferences.IWSP == 0 ? 12 : 3);
}

void EnterNoDocumentWorkSpace() {
    if (!gAppDesk) return;
    gAppDesk->SetBarMode(0);
    gAppDesk->SetSelectedItem(-1);
}

void OpenPreferencesWindow() {
    ReportUnavailable(Unavailable::kPreferences);
}

void ReportUnavailable(Unavailable what) {
    OSIBeep();
    if (!gAppDesk) return;
    std::unique_ptr<OSIStringList> lines(OSIStringList::Create(kUnavailableStrings));
    if (lines) gAppDesk->SetMessage(lines->GetItem(int32_t(what)));
}
