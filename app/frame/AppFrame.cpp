#include "app/frame/AppFrame.h"

#include "app/desk/AppDeskWindow.h"
#include "app/desk/ErrorReport.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/tin/Tin.h"
#include "geometry/volume/Wax.h"
#include "materials/shader/Shader.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"
#include "scene/volume/VolSmoke.h"
#include "scene/world/World.h"

OSIErr AppFrame::LoadErrorStrings() { return ::LoadErrorStrings(); }

void AppFrame::FreeErrorStrings() {
    (void)::FreeErrorStrings(); // freeing cannot fail
}

OSIWindow* AppFrame::CreateDesk() {
    gAppDesk = AppDeskWindow::Create();
    return gAppDesk;
}

OSIErr AppFrame::StartSubsystems() {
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
    return kOSINoErr;
}

void AppFrame::Begin() {
    // The desk's backdrop as the preferences give it by default (solid grey 20 with the
    // gradient); the preferences file, once read, replaces these.
    if (gAppDesk) {
        gAppDesk->SetBackground(0x14141404);
        gAppDesk->SetGradient(1);
    }
}

int32_t AppFrame::PendingCommand() { return gAppDesk ? gAppDesk->pendingCommand : -1; }

void AppFrame::DispatchPendingCommand(OSIEvent&) {
    // The desk's menus and their commands come with the application's menu layer; a
    // pending command is taken so the loop never sees it twice.
    if (gAppDesk) gAppDesk->pendingCommand = -1;
}

void AppFrame::Shutdown(bool) {
    // The desk lives until the process ends; its threads are ended by the platform's
    // shutdown. It is deleted here so that nothing is left behind.
    delete gAppDesk;
    gAppDesk = nullptr;
}
