// The model view's frame: the edited object shaded by the view's light (faded when the current
// tool cannot work on it), its snap points, the brush circle and the tool's feedback, through
// the drawing context, the same calls for the software rasteriser and OpenGL.
#include <cmath>

#include "app/prefs/Preferences.h"
#include "app/tools/Tool.h"
#include "app/tools/ToolViewRay.h"
#include "app/views/ModelWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "platform/draw/OSIContext.h"

namespace {
// Draws one frame in a fixed order: shade the object, begin the frame, set the projection, then
// draw the object, its snap points, the brush circle and the tool's feedback. The matrices come
// from the window's parameter record, and the snap and circle helpers rely on the state that Draw
// has set in the context.
constexpr float kOrthographicScale = 0.005f;
constexpr float kSnapLift = 2.0f;
constexpr float kSnapHalfSize = 2.0f;
constexpr int kCircleSegments = 36;

const float* Background() {
    return gPreferences.COLS[1];
}
} // namespace

void ModelWindow::Draw(OSIContext* context, int32_t flags) {
    if (!context) return;
    ModelWindowParams* p = Params();
    WorkSpace* ws = WorkSpace::GetCurrent();
    Object* object = ws ? ws->GetEditedObject() : nullptr;
    Tool* tool = ws ? ws->GetCurrentTool() : nullptr;
    const float* bg = Background();

    OSIVector3 light;
    GetLightDirection(light);
    // ModelLightDirection does not normalise its result.
    Vector3Normalize(light);
    OSIMatrix shading;
    GetViewMatrix(shading);
    // Shading needs directions, not sizes: with rows of unit length the zoom does not change the
    // brightness.
    shading.ExtractRotation();
    shading.NormalizeRows();
    if (object) {
        object->ShadeVertices(light, shading, ws->GetDisplayMode());
        if (tool && !tool->AcceptsObject(object)) object->Tint(OSIFloatColor{bg[0], bg[1], bg[2]});
    }

    // Nothing has been drawn yet, so a frame that fails to begin returns without EndFrame.
    if (context->BeginFrame(bg[0], bg[1], bg[2]) != kOSINoErr) return;
    context->SetDepthTest(true);
    context->SetDither(false);
    context->SetCulling(true);
    context->SetSmoothShading(true);
    context->SetTexturing(false);
    context->SetMatrixMode(0);
    context->LoadIdentity();
    // At 0.005 a coordinate of 200 becomes 1, which matches the 200 units from the centre to the
    // edge of the view's shorter side.
    context->SetProjection(1, kOrthographicScale, kModelViewDepth);
    context->SetMatrixMode(1);
    context->LoadIdentity();

    if (object) {
        OSIMatrix view;
        GetViewMatrix(view);
        object->Draw(context, view, uint32_t(flags));
    }
    DrawSnapPoints(context, object);
    // The circle switches the depth test off, so it comes after the object and the snap points.
    DrawBrushCircle(context);
    if (tool) {
        // A separate context keeps a redraw in the middle of a gesture from overwriting
        // toolContext.
        ToolContext feedback;
        feedback.window = this;
        feedback.viewRotation = p->viewRotation;
        feedback.viewPan = p->viewPan;
        feedback.viewZoom = p->viewZoom;
        feedback.lightRotation = p->lightRotation;
        GetViewMatrix(feedback.viewMatrix);
        feedback.object = object;
        tool->DrawFeedback(context, &feedback);
    }
    context->EndFrame();
}

void ModelWindow::DrawSnapPoints(OSIContext* context, Object* object) {
    // The type check is what makes the cast to Mesh below valid.
    if (!object || object->GetType() != "MESH"_4cc) return;
    OSIMatrix view;
    GetViewMatrix(view);
    for (const ListNode* n = static_cast<Mesh*>(object)->snapPoints; n; n = n->next) {
        const auto* vertex = static_cast<const MeshVertex*>(n->item);
        if (!vertex) continue;
        OSIVector3 at = MatrixTransformPoint(view, vertex->position);
        // The lift is added after the view transform, so the zoom does not stretch it: a vertex at
        // view y 50 gets a cube centred at 52 that reaches from 50 to 54.
        at.y += kSnapLift;
        // Disabled is tested first, so a point that is both disabled and active is grey.
        if (n->value & kSnapDisabled)
            context->Color(0.6f, 0.6f, 0.6f, 1.0f);
        else if (n->value & kSnapActive)
            context->Color(1.0f, 0.0f, 0.0f, 1.0f);
        else
            context->Color(0.0f, 0.0f, 0.0f, 1.0f);
        context->DrawCube(&at.x, kSnapHalfSize);
    }
}

void ModelWindow::DrawBrushCircle(OSIContext* context) {
    if (!brushCircleShown) return;
    context->SetDepthTest(false);
    context->LoadIdentity();
    context->LoadMatrix(brushCircleMatrix);
    context->Color(0.0f, 0.0f, 0.0f, 1.0f);
    context->Begin(OSIContext::kLineLoop);
    // The vertices lie on a unit circle that the loaded matrix places and sizes. Index 9 is a
    // quarter turn, and index 36 comes back to the start.
    for (int i = 0; i <= kCircleSegments; ++i) {
        const auto a = float(double(i) * kOSITwoPi * (1.0 / kCircleSegments));
        const float v[3] = {std::cos(a), std::sin(a), 0.0f};
        context->Vertex(v);
    }
    context->End();
    context->Begin(OSIContext::kLines);
    // A short line from the centre along the circle's own z axis shows which way it faces.
    const float centre[3] = {0.0f, 0.0f, 0.0f}, stub[3] = {0.0f, 0.0f, 0.1f};
    context->Vertex(centre);
    context->Vertex(stub);
    context->End();
}
