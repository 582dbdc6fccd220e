#include "app/frame/AppFrame.h"

#include <cstdio>

#include "app/commands/AppCommands.h"
#include "app/commands/AppDocumentShell.h"
#include "app/commands/AppFileServices.h"
#include "app/frame/AppUiState.h"
#include "app/frame/MenuCommandSet.h"
#include "app/desk/AppDeskWindow.h"
#include "app/desk/ErrorReport.h"
#include "app/infowin/InfoWindows.h"
#include "app/palette/AppPalettes.h"
#include "app/palette/BasePalette.h"
#include "app/prefs/Preferences.h"
#include "app/toolpalette/ToolPalette.h"
#include "app/tools/NavigationTools.h"
#include "app/tools/Tool.h"
#include "app/tools/ToolProgressWindow.h"
#include "app/views/PottersWheel.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/tin/Tin.h"
#include "geometry/volume/Wax.h"
#include "materials/image/Image.h"
#include "materials/shader/Shader.h"
#include "scene/camera/Camera.h"
#include "platform/io/PlugInRecord.h"
#include "platform/movie/MovieExportSettings.h"
#include "platform/windows/OSIFolders.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"
#include "scene/volume/VolSmoke.h"
#include "scene/world/World.h"

OSIErr AppFrame::ClearPlugInRegistry() {
    ::UnloadPlugIns();
    return kOSINoErr;
}

OSIErr AppFrame::CheckQuickTimeInstalled() {
    return ::CheckQuickTimeInstalled();
}

void AppFrame::UnloadPlugIns() {
    ::UnloadPlugIns();
}

OSIErr AppFrame::LoadErrorStrings() {
    return ::LoadErrorStrings();
}

void AppFrame::FreeErrorStrings() {
    (void)::FreeErrorStrings(); // freeing cannot fail
}

OSIWindow* AppFrame::CreateDesk() {
    // The command line's file, as the desk is about to post it (a line that names no file is
    // passed over by both).
    if (!OSICommandLine().empty() && handedAtStart_.SetPath(OSICommandLine()) != kOSINoErr)
        handedAtStart_ = OSIFileSpec();
    gAppDesk = AppDeskWindow::Create();
    return gAppDesk;
}

OSIErr AppFrame::StartSubsystems() {
    SetDocumentShell(&gAppDocumentShell);
    if (AppFileServices* services = GetAppFileServices()) {
        if (OSIErr err = services->StartUp()) return err;
    }
    // The object types documents are made of.
    Project::RegisterType();
    World::RegisterType();
    Camera::RegisterTypes();
    Light::RegisterTypes();
    VolSmoke::RegisterType();
    Mesh::RegisterType();
    Wax::RegisterType();
    BioSphere::RegisterType();
    Tin::RegisterType();
    Shader::RegisterType();
    Image::RegisterType();
    // What documents keep of the user interface.
    SetProjectUiState(&gAppUiState);
    // Every object's properties window.
    RegisterInfoWindows();
    // The tool set, of the tools built so far.
    RegisterNavigationTools();
    RegisterTurntableTool();
    // The pop-up menus' commands, before the tools.
    if (MenuCommandSet* commands = GetMenuCommandSet()) {
        if (OSIErr err = commands->CreateAll()) return err;
    }
    if (OSIErr err = Tool::CreateAllTools()) return err;
    if (OSIErr err = WorkSpace::CreateAll()) return err;
    // The palettes, the tool palette last; the workspaces show them.
    RegisterToolPalette();
    SetWorkSpacePalettes(&gAppPalettes);
    return BasePalette::CreateAll();
}

void AppFrame::Begin() {
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
    // A missing or damaged file leaves the defaults for what it could not give; nothing is
    // reported.
    (void)gPreferences.Load();
    OpenStartupDocument(handedAtStart_);
}

bool AppFrame::AskSaveChanges() {
    return AskToSaveChanges();
}

void AppFrame::OnOpenDocument(OSIEvent& event) {
    OnOpenDocumentEvent(event);
}

void AppFrame::DispatchMenuCommand(OSIEvent& event, int32_t command) {
    ::DispatchMenuCommand(event, command);
}

int32_t AppFrame::PendingCommand() {
    return gAppDesk ? gAppDesk->pendingCommand : -1;
}

void AppFrame::DispatchPendingCommand(OSIEvent& event) {
    ::DispatchPendingCommand(event);
    // Taken once, whatever the command did.
    if (gAppDesk) gAppDesk->pendingCommand = -1;
}

void AppFrame::Shutdown(bool savePreferences) {
    // Saved while the document is still open, so that it is the one reopened next time. A
    // failed save keeps the old file; only a refused one is said, on the standard error, as
    // the desk is going.
    if (savePreferences && gPreferences.Save() == kOSIErrNotAFile) {
        OSIFileSpec file;
        (void)file.SetToUserResource(Preferences::kResourceType, Preferences::kResourceNumber);
        std::fprintf(stderr,
                     "Quelvaris Pro: the preferences were not saved: %s is not a regular file, "
                     "so it was left as it was.\n",
                     OSISystemName(file.PathStd()).c_str());
    }
    (void)CloseDocument(); // closing cannot fail
    SetDocumentShell(nullptr);
    ToolProgressWindow::Hide();
    SetProjectUiState(nullptr);
    // The palettes go first: the tool palette's row and the drawers' palettes show tools.
    if (GetWorkSpacePalettes() == &gAppPalettes) SetWorkSpacePalettes(nullptr);
    BasePalette::DeleteAll();
    Tool::DestroyAllTools();
    WorkSpace::DeleteAll();
    if (MenuCommandSet* commands = GetMenuCommandSet()) commands->DeleteAll();
    // The desk lives until the process ends; its threads are ended by the platform's
    // shutdown. It is deleted here so that nothing is left behind.
    delete gAppDesk;
    gAppDesk = nullptr;
}
