// The camera view's frame: the background, the camera's projection and view, the ground grid
// and the vertical axis, every object shown in views in the camera's display mode, and the
// current tool's feedback.
#include "app/camview/CameraProjection.h"
#include "app/camview/CameraWindow.h"
#include "app/prefs/Preferences.h"
#include "app/tools/Tool.h"
#include "app/views/ModelWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "platform/draw/OSIContext.h"
#include "scene/camera/Camera.h"
#include "scene/light/Light.h"

namespace {
// The grid spans -200..200 on x and z in steps of 20 on the plane y = 0; the axis -100..100.
constexpr int kGridLines = 10;
constexpr float kGridStep = 20.0f;
constexpr float kGridHalf = 200.0f;
constexpr float kAxisHalf = 100.0f;

void DrawGridAndAxis(OSIContext* context) {
    for (int i = -kGridLines; i <= kGridLines; ++i) {
        const float at = kGridStep * float(i);
        context->Begin(OSIContext::kLines);
        if (i == 0)
            context->Color(1.0f, 0.0f, 0.0f, 1.0f);
        else
            context->Color(0.0f, 0.3f, 0.6f, 1.0f);
        context->Vertex(at, 0.0f, -kGridHalf);
        context->Vertex(at, 0.0f, kGridHalf);
        context->Vertex(-kGridHalf, 0.0f, at);
        context->Vertex(kGridHalf, 0.0f, at);
        context->End();
    }
    context->Begin(OSIContext::kLines);
    context->Color(1.0f, 0.0f, 0.0f, 1.0f);
    context->Vertex(0.0f, -kAxisHalf, 0.0f);
    context->Vertex(0.0f, kAxisHalf, 0.0f);
    context->End();
}
} // namespace

void CameraWindow::Draw(OSIContext* context, int32_t flags) {
    if (!context) return;
    Camera* camera = ShownCamera();
    const float* bg = gPreferences.COLS[2];
    if (context->BeginFrame(bg[0], bg[1], bg[2]) != kOSINoErr) return;
    const OSIPoint size = context->GetSize();
    // A camera without a usable projection (no field of view, no scale, no view) shows the
    // background only.
    if (camera && CameraProjectionUsable(*camera, float(size.h), float(size.v))) {
        context->SetDepthTest(true);
        context->SetDither(false);
        context->SetCulling(true);
        context->SetSmoothShading(true);
        context->SetTexturing(false);

        context->SetMatrixMode(0);
        context->LoadIdentity();
        if (camera->perspective == 0) {
            context->SetProjection(1, camera->orthoScale, kCameraViewOrthographicDepth);
        } else {
            const auto fov = float(double(camera->fieldOfView) * kOSIPi / 180.0);
            context->SetProjection(0, fov, kCameraViewPerspectiveDepth);
        }
        OSIMatrix view;
        camera->ComputeViewMatrix(view);
        context->MultMatrix(view);
        for (int i = 0; i < 2; ++i) {
            context->SetMatrixMode(1);
            context->LoadIdentity();
        }

        DrawGridAndAxis(context);
        BuildVisibleLightList();
        DrawObjectTree(context, Object::RootList(),
                       (camera->flags & kObjectDisplayModeMask) | uint32_t(flags));
        context->SetMatrixMode(1);
        context->LoadIdentity();
        if (Tool* tool = CurrentTool()) tool->DrawFeedback(context, nullptr);
    }
    context->EndFrame();
}

void CameraWindow::DrawObjectTree(OSIContext* context, Object* first, uint32_t mode) {
    Object* shown = Params()->camera;
    for (Object* o = first; o; o = o->GetNextSibling()) {
        if (o != shown && (o->flags & kObjectInCameraViews)) o->DrawInView(context, mode);
        DrawObjectTree(context, o->GetFirstChild(), mode);
    }
}
