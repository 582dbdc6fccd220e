// The window-parameter records' life: the two global lists, the default rectangles and the
// seven standard layouts.
#include "app/views/WorkSpaceWindowParams.h"

#include <atomic>

#include "app/prefs/Preferences.h"
#include "app/views/PottersWheelDialogs.h"
#include "app/views/WorkSpaceWindow.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIScreen.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"

namespace {
WorkSpaceWindowParams* gModelParams = nullptr;
WorkSpaceWindowParams* gCameraParams = nullptr;

// Tool-icon size of the icon-size preference: the palette's width left of the windows.
int32_t ToolIconSize() {
    switch (gPreferences.TICS) {
    case 0:
        return 32;
    case 1:
        return 48;
    default:
        return 64;
    }
}

// Layout n's view preset of a model view: Front, Front, Right, Top, Iso, Front, Right.
constexpr int32_t kModelLayoutView[7] = {0, 0, 1, 2, 6, 0, 1};
// Layout n's fallback camera of a camera view: first free, iso, top, top, iso, front, right.
constexpr int32_t kCameraLayoutIndex[7] = {5, 4, 2, 2, 4, 1, 3};

template <class List> void DeleteList() {
    while (List* head = List::First())
        delete head;
}
} // namespace

// ---- WorkSpaceWindowParams ----

WorkSpaceWindowParams::WorkSpaceWindowParams() {
    SetDocumentModified();
}

WorkSpaceWindowParams::~WorkSpaceWindowParams() {
    CloseWindow();
    SetDocumentModified();
}

void WorkSpaceWindowParams::CloseWindow() {
    WorkSpaceWindow* w = window;
    window = nullptr;
    delete w;
}

OSIRect WorkSpaceWindowParams::GetDefaultRect() {
    const OSIPoint screen = OSIGetScreenSize();
    OSIRect r;
    r.Set(ToolIconSize() + 8, 19, screen.h - 136, screen.v - 24);
    return r;
}

bool WorkSpaceWindowParams::LayoutRect(int32_t n, OSIPoint single, OSIRect* out) {
    if (n < 0 || n > 6) return false;
    const OSIRect d = GetDefaultRect();
    // Integer halves rounded toward zero, as C++ division does.
    const int cH = (d.left + d.right) / 2, cV = (d.top + d.bottom) / 2;
    const int oH = d.left, oV = d.top + 24;
    const int sH = (d.right - d.left - 4) / 2, sV = (d.bottom - d.top - 48) / 2;
    const int dH = sH + 4, dV = sV + 24;
    OSIRect r;
    switch (n) {
    case 0:
        r.Set(cH - single.h / 2, cV - single.v / 2, cH + single.h / 2, cV + single.v / 2);
        break;
    case 1:
        r.Set(cH - 304, cV - 200, cH - 304 + 400, cV - 200 + 400);
        break;
    case 2:
        r.Set(cH + 104, cV - 170, cH + 104 + 200, cV - 170 + 200);
        break;
    default:
        r.Set(oH, oV, oH + sH, oV + sV);
        if (n == 4 || n == 6) r.Offset(dH, 0);
        if (n == 5 || n == 6) r.Offset(0, dV);
        break;
    }
    *out = r;
    return true;
}

void WorkSpaceWindowParams::LinkAtHead() {
    WorkSpaceWindowParams** head = ListHead();
    if (!head) return;
    next = *head;
    *head = this;
}

void WorkSpaceWindowParams::Unlink() {
    WorkSpaceWindowParams** head = ListHead();
    if (!head) return;
    for (WorkSpaceWindowParams** p = head; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            next = nullptr;
            SetDocumentModified();
            return;
        }
}

// ---- ModelWindowParams ----

ModelWindowParams* ModelWindowParams::Create() {
    return OSICreate<ModelWindowParams>();
}

ModelWindowParams* ModelWindowParams::First() {
    return static_cast<ModelWindowParams*>(gModelParams);
}

ModelWindowParams::ModelWindowParams() {
    viewRotation.SetIdentity();
    viewPan.SetIdentity();
    viewZoom.SetIdentity();
    lightRotation.SetStandardViewInverse(6);
    SetLayout(0);
    LinkAtHead();
}

ModelWindowParams::~ModelWindowParams() {
    Unlink();
    CloseWindow();
    // Speed dialogs still open on the record must not write into it any more.
    TurntableDialog::ForgetRecord(this);
}

WorkSpaceWindowParams** ModelWindowParams::ListHead() {
    return &gModelParams;
}

void ModelWindowParams::SetLayout(int32_t n) {
    OSIPoint single;
    single.Set(400, 400);
    if (!LayoutRect(n, single, &rect)) return;
    viewRotation.SetStandardView(kModelLayoutView[n]);
}

int32_t ModelWindowParams::TurntableMode() const {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(turntableMode)).load();
}

void ModelWindowParams::SetTurntableModeField(int32_t mode) {
    std::atomic_ref<int32_t>(turntableMode).store(mode);
}

// ---- CameraWindowParams ----

CameraWindowParams* CameraWindowParams::Create() {
    return OSICreate<CameraWindowParams>();
}

CameraWindowParams* CameraWindowParams::First() {
    return static_cast<CameraWindowParams*>(gCameraParams);
}

CameraWindowParams::CameraWindowParams() {
    SetLayout(0);
    LinkAtHead();
}

CameraWindowParams::~CameraWindowParams() {
    Unlink();
    CloseWindow();
}

WorkSpaceWindowParams** CameraWindowParams::ListHead() {
    return &gCameraParams;
}

OSIRect CameraWindowParams::GetDefaultRect() {
    const OSIPoint screen = OSIGetScreenSize();
    OSIRect r;
    r.Set(ToolIconSize() + 8, 19, screen.h - 4, screen.v - 144);
    return r;
}

void CameraWindowParams::SetLayout(int32_t n) {
    OSIPoint single;
    single.Set(640, 480);
    if (!LayoutRect(n, single, &rect)) return;
    viewIndex = kCameraLayoutIndex[n];
    camera = GetViewCamera(viewIndex);
}

// ---- Both lists ----

void DeleteAllWindowParams() {
    DeleteList<ModelWindowParams>();
    DeleteList<CameraWindowParams>();
}

void ResetWindowParams() {
    DeleteAllWindowParams();
    // Without memory a document simply has no view of that kind.
    (void)ModelWindowParams::Create();
    (void)CameraWindowParams::Create();
}
