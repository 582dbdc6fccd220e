// The camera view's creation, its shown camera and its title.
#include "app/camview/CameraWindow.h"

#include "app/camview/CameraLabels.h"
#include "app/prefs/Preferences.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "platform/types/OSICreate.h"
#include "scene/camera/Camera.h"

// A match here is what permits the static_cast to Camera in ShownCamera, so a code may join the
// list only if its objects are Camera instances.
bool IsCameraType(OSIType t) {
    return t == "CAM "_4cc || t == "CAMF"_4cc || t == "CAMR"_4cc || t == "CAMT"_4cc ||
           t == "CAMI"_4cc;
}

CameraWindow* CameraWindow::Create(CameraWindowParams* params) {
    const uint16_t templateId = gPreferences.WMEN ? kCameraViewTemplate : kCameraViewPlainTemplate;
    return OSICreate<CameraWindow>(templateId, params);
}

CameraWindow::CameraWindow(uint16_t templateId, CameraWindowParams* params)
    : WorkSpaceWindow(templateId, params) {}

CameraWindow::~CameraWindow() = default;

void CameraWindowParams::OpenWindow() {
    // A window already open is kept; when Create gives null the member stays null, and the next
    // call tries again.
    if (!window) window = CameraWindow::Create(this);
}

CameraWindowParams* CameraWindow::Params() const {
    return static_cast<CameraWindowParams*>(GetParams());
}

void CameraWindow::SetObject(Object* camera) {
    CameraWindowParams* p = Params();
    // Switching to another camera drops the remembered id, so NewCameraView stores it only after
    // its own SetObject call.
    if (camera != p->camera) p->cameraBeforeNewView.reset();
    p->camera = camera;
    // This can re-enter SetObject with a different camera or null, so everything below reads
    // p->camera and not the argument.
    CheckCamera();
    OSIString title;
    if (p->camera) {
        const OSIType type = p->camera->GetType();
        p->viewIndex = type == "CAMF"_4cc   ? 1
                       : type == "CAMT"_4cc ? 2
                       : type == "CAMR"_4cc ? 3
                       : type == "CAMI"_4cc ? 4
                                            : 5;
        CameraLabels labels;
        if (labels.Loaded()) title = labels.Title(*p->camera);
    }
    if (GetView()) Invalidate();
    // The title is still empty here without a camera or when the labels could not be read.
    if (title != GetTitle()) SetTitle(title);
}

void CameraWindow::CheckCamera() {
    CameraWindowParams* p = Params();
    if (!p->camera || Object::IsInScene(p->camera)) return;
    // A new view's camera taken away again (its step undone): back to the camera shown before.
    Object* before = p->cameraBeforeNewView ? Object::FindById(*p->cameraBeforeNewView) : nullptr;
    // The id is looked up first because this call clears it. That also ends the recursion: should
    // the fallback camera fail the scene check too, the nested pass has no id left and settles on
    // null.
    SetObject(before && IsCameraType(before->GetType()) ? before : nullptr);
}

Camera* CameraWindow::ShownCamera() {
    CheckCamera();
    Object* o = Params()->camera;
    return o && IsCameraType(o->GetType()) ? static_cast<Camera*>(o) : nullptr;
}
