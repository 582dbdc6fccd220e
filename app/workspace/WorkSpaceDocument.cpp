/*
 * Puts the desk into its open-document or no-document state. With no desk, opening does nothing,
 * while closing still switches to the empty workspace and drops the edited object.
 */
#include "app/workspace/WorkSpaceDocument.h"

#include "app/desk/AppDeskWindow.h"
#include "app/prefs/Preferences.h"
#include "app/workspace/ModelWorkSpace.h"
#include "scene/document/Project.h"

namespace {
constexpr int32_t kComposerTab = 11;
constexpr int32_t kToolsTab = 2;
} // namespace

void WorkSpaceDocumentOpened() {
    if (!gAppDesk) return;
    gAppDesk->SetBarMode(1);
    gAppDesk->SelectWorkSpaceTab(gPreferences.IWSP == 0 ? kComposerTab : kToolsTab);
    // Without a project the name keeps its default value, which is still passed on.
    OSIString name;
    if (Project* p = Project::Instance()) p->documentFile.GetName(&name);
    gAppDesk->SetDocumentName(name);
}

void WorkSpaceDocumentClosed() {
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
    ModelWorkSpace::ForgetEditedObject(); // its scene goes with the document
    if (!gAppDesk) return;
    gAppDesk->SetBarMode(0);
    gAppDesk->SetSelectedItem(-1);
    gAppDesk->SetDocumentName(OSIString());
}
