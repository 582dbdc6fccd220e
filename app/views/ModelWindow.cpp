// The model view's creation, title and presets: zoom, view direction, light and turntable.
#include "app/views/ModelWindow.h"

#include "app/desk/ErrorReport.h"
#include "app/prefs/Preferences.h"
#include "app/tools/Tool.h"
#include "app/views/ModelViewState.h"
#include "app/views/PottersWheelDialogs.h"
#include "app/views/TurntableSpin.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/WorkSpace.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Project.h"

// Makes the model view and turns preset numbers into matrices and a turntable mode in its
// parameter record. The getters find a preset again by comparing the record's matrices with the
// standard ones, so a matrix that a tool has changed may match none. The valid setters for zoom,
// direction and light end in PresetChanged, which marks the document, draws and retitles. The
// edited object and tool are looked up in the current workspace at each call.
Object* CurrentEditedObject() {
    WorkSpace* ws = WorkSpace::GetCurrent();
    return ws ? ws->GetEditedObject() : nullptr;
}

Tool* CurrentTool() {
    WorkSpace* ws = WorkSpace::GetCurrent();
    return ws ? ws->GetCurrentTool() : nullptr;
}

ModelWindow* ModelWindow::Create(ModelWindowParams* params) {
    const uint16_t templateId = gPreferences.WMEN ? kModelViewTemplate : kModelViewPlainTemplate;
    return OSICreate<ModelWindow>(templateId, params);
}

ModelWindow::ModelWindow(uint16_t templateId, ModelWindowParams* params)
    : WorkSpaceWindow(templateId, params) {
    brushCircleMatrix.SetIdentity();
    // A failed thread throws from here; the bases' destructors take the window and view down.
    spin_ = std::make_unique<TurntableSpin>(this, params);
}

ModelWindow::~ModelWindow() {
    // The spin thread was given this window, so it has to end while the window and its members
    // still exist.
    spin_.reset();
}

ModelWindowParams* ModelWindow::Params() const {
    return static_cast<ModelWindowParams*>(GetParams());
}

void ModelWindowParams::OpenWindow() {
    // A window that is already open is kept; a failed creation leaves null here.
    if (!window) window = ModelWindow::Create(this);
}

void ModelWindow::SetObject(Object*) {
    Invalidate();
    // The title holds the object's name, so a new object needs a new title.
    Retitle();
}

void ModelWindow::Retitle() {
    const OSIString title = ModelViewTitle(CurrentEditedObject(), Params()->viewRotation);
    if (title != GetTitle()) SetTitle(title);
}

void ModelWindow::PresetChanged() {
    SetDocumentModified();
    DrawNow(kToolRedrawFull);
    Retitle();
}

void ModelWindow::SetZoomPreset(int32_t preset) {
    if (preset < 0 || preset >= kZoomPresetCount) return;
    if (preset == 0) {
        ZoomToFit();
    } else {
        const float s = ZoomPresetScale(preset);
        // The scale replaces the old zoom instead of multiplying it: preset 5 gives a diagonal of
        // 1.5, which GetZoomPreset finds again by exact comparison.
        Params()->viewZoom.SetIdentity();
        Params()->viewZoom.Scale(s, s, s);
    }
    PresetChanged();
}

void ModelWindow::SetViewDirection(int32_t direction) {
    if (direction < 0 || direction >= kViewDirectionCount) return;
    // Resetting the pan leaves the rotation alone, so the direction in the title stays.
    if (direction == 7)
        Params()->viewPan.SetIdentity();
    else
        Params()->viewRotation.SetStandardView(direction);
    PresetChanged();
}

void ModelWindow::SetRotationPreset(int32_t preset) {
    if (preset < 0 || preset >= kLightPresetCount) return;
    Params()->lightRotation.SetStandardViewInverse(preset);
    PresetChanged();
}

void ModelWindow::SetTurntableMode(int32_t mode) {
    ModelWindowParams* p = Params();
    if (mode >= kTurntableOff && mode <= kTurntableDrag) {
        // The old mode is read before the record is overwritten, because the spin object is told
        // both.
        const int32_t old = p->TurntableMode();
        p->SetTurntableModeField(mode);
        spin_->ModeChanged(old, mode);
        PresetChanged();
    } else if (mode == 4 || mode == 5) {
        SetDocumentModified();
        OSIWindow* dialog = nullptr;
        if (mode == 4)
            dialog = PottersWheelVertical::Create(p);
        else
            dialog = PottersWheelAllAxes::Create(p);
        if (!dialog) ReportError(kOSIErrMemory);
        DrawNow(kToolRedrawFull);
        Retitle();
    }
}

int32_t ModelWindow::GetZoomPreset() const {
    // A diagonal equal to none of the seven scales, such as 1.2, gives -1.
    return FindZoomPreset(Params()->viewZoom);
}

int32_t ModelWindow::GetViewDirection() const {
    return Params()->viewRotation.FindStandardView();
}

int32_t ModelWindow::GetRotationPreset() const {
    return Params()->lightRotation.FindStandardViewInverse();
}

int32_t ModelWindow::GetTurntableMode() const {
    return Params()->TurntableMode();
}

void ModelWindow::GetViewMatrix(OSIMatrix& out) const {
    out = ModelViewMatrix(*Params(), CurrentEditedObject());
}

void ModelWindow::GetLightDirection(OSIVector3& out) const {
    out = ModelLightDirection(*Params());
}

void ModelWindow::ViewPointTo3D(OSIVector3& out, const OSIVector2& point) const {
    const OSIVector2 size = GetViewSize();
    // The fractions of the view size are dropped before the point is mapped.
    out = ToolViewPlanePoint(point, int32_t(size.x), int32_t(size.y));
}
