// The desk bar's clicks: the main and second menus as pop-up menus that leave a pending
// command, the workspace tabs, and the three operations of the current workspace.
#include <memory>

#include "app/desk/AppDeskWindow.h"
#include "app/workspace/WorkSpace.h"
#include "platform/types/OSIStringList.h"
#include "ui/popups/OSIPopUpMenu.h"

namespace {
constexpr int16_t kMainMenuNoDocument = 60;
constexpr int16_t kMainMenuDocument = 61;
constexpr int16_t kSecondMenu = 71;
constexpr int32_t kNoDocumentBase = 1000;
constexpr int32_t kSecondMenuBase = 3100;
constexpr int32_t kTabCount = 12;

// The workspaces of the tabs, in tab order (Tin and Empty have none).
constexpr WorkSpaceKind kTabKinds[kTabCount] = {
    WorkSpaceKind::kTasks,     WorkSpaceKind::kMask,        WorkSpaceKind::kTools,
    WorkSpaceKind::kFX,        WorkSpaceKind::kReliefworks, WorkSpaceKind::kMorph,
    WorkSpaceKind::kPaint,     WorkSpaceKind::kMapper,      WorkSpaceKind::kShaders,
    WorkSpaceKind::kBioSphere, WorkSpaceKind::kWax,         WorkSpaceKind::kComposer,
};
} // namespace

bool AppDeskWindow::FitsTheBar(const OSIStringList& labels) {
    int32_t count = 0;
    for (int32_t k = 0;; ++k) {
        const OSIString label = labels.GetItem(k);
        if (label.IsEmpty()) return true; // the layout ends at the first empty label
        if (!label.IsSeparator() && ++count > kMaxItems) return false;
    }
}

void AppDeskWindow::SelectWorkSpaceTab(int32_t tab) {
    if (tab < 0 || tab >= kTabCount) return;
    WorkSpace::SetCurrent(WorkSpace::Get(kTabKinds[tab]));
    SetSelectedItem(tab + 1);
}

void AppDeskWindow::ClickItem(int32_t i) {
    if (i < 0 || i >= itemCount_) return;
    const auto h = int16_t(items_[i].rect.left);
    const auto v = int16_t(items_[i].rect.bottom);
    switch (barMode_.load()) {
    case 0:
        if (i == 0) ShowMainMenu(h, v);
        if (i == 1) ShowSecondMenu(h, v);
        break;
    case 1: {
        WorkSpace* current = WorkSpace::GetCurrent();
        if (i == 0)
            ShowMainMenu(h, v);
        else if (i <= kTabCount)
            SelectWorkSpaceTab(i - 1);
        else if (i == 13)
            ShowSecondMenu(h, v);
        else if (i == 14 && current)
            current->ChooseLayout();
        else if (i == 15 && current)
            current->ChooseDisplayMode();
        else if (i == 16 && current)
            current->ChooseAndSetObject();
        break;
    }
    default: // a render runs
        break;
    }
}

void AppDeskWindow::ShowMainMenu(int16_t h, int16_t v) {
    const int32_t mode = barMode_.load();
    if (mode == 0)
        RunMenu(kMainMenuNoDocument, kNoDocumentBase, h, v);
    else if (mode == 1)
        RunMenu(kMainMenuDocument, 0, h, v);
}

void AppDeskWindow::ShowSecondMenu(int16_t h, int16_t v) {
    RunMenu(kSecondMenu, kSecondMenuBase, h, v);
}

void AppDeskWindow::RunMenu(int16_t listId, int32_t base, int16_t h, int16_t v) {
    if (pendingCommand >= 0) return; // a chosen command still waits
    std::unique_ptr<OSIStringList> list(OSIStringList::Create(listId));
    if (!list) return;
    // The desk covers the screen from its top-left corner: desk points are screen points.
    OSIPoint at;
    at.Set(int16_t(h + 6), int16_t(v - 6));
    const int32_t choice = OSIPopUpMenu::Run(at, list.get(), 0);
    if (choice >= 0) pendingCommand = base + choice;
}
