// The lights' icons in the views: an axis cross and an octahedron at the light, and for the
// parallel and spot lights an aim line and a square pyramid whose tip sits on the target. The
// icons keep their size in scene units whatever the parents' scale.
#include <cmath>

#include "platform/draw/OSIContext.h"
#include "scene/handles/TwoPointHandles.h"
#include "scene/light/LightKinds.h"

namespace {
constexpr float kCross[6][3] = {{-15, 0, 0}, {15, 0, 0},  {0, -15, 0},
                                {0, 15, 0},  {0, 0, -15}, {0, 0, 15}};
// The octahedron of radius 10 as two fans, counter-clockwise seen from outside.
constexpr float kUpperFan[6][3] = {{0, 10, 0},  {10, 0, 0}, {0, 0, -10},
                                   {-10, 0, 0}, {0, 0, 10}, {10, 0, 0}};
constexpr float kLowerFan[6][3] = {{0, -10, 0}, {10, 0, 0},  {0, 0, 10},
                                   {-10, 0, 0}, {0, 0, -10}, {10, 0, 0}};
constexpr float kMarkerBase[4][2] = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}};
constexpr float kMarkerSides[5][2] = {{-6, -6}, {-6, 6}, {6, 6}, {6, -6}, {-6, -6}};
constexpr float kMarkerDepth = 20.0f;

const float kSelected[3] = {1.0f, 0.0f, 0.0f};
const float kUnselected[3] = {1.0f, 1.0f, 0.0f};

void SendFan(OSIContext* context, const float* c, const float (*v)[3], int n, int mode) {
    context->Begin(mode);
    context->Color(c[0], c[1], c[2], 1.0f);
    for (int i = 0; i < n; ++i)
        context->Vertex(v[i][0], v[i][1], v[i][2]);
    context->End();
}

// The body in the frame loaded in the modelview.
void DrawBody(OSIContext* context, const float* c) {
    SendFan(context, c, kCross, 6, OSIContext::kLines);
    SendFan(context, c, kUpperFan, 6, OSIContext::kTriangleFan);
    SendFan(context, c, kLowerFan, 6, OSIContext::kTriangleFan);
}

void DrawTwoPointLight(Light& light, OSIContext* context) {
    const OSIMatrix m = light.GetParentWorldMatrix();
    const OSIVector3 p = MatrixTransformPoint(m, light.position);
    const OSIVector3 t = NudgedTarget(p, MatrixTransformPoint(m, light.target));
    OSIVector3 aim, up;
    t.Subtract(aim, p);
    const float length = std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z);
    OrthogonalUp(aim, up);
    const float* cT = light.flags & kHandleTarget ? kSelected : kUnselected;
    const float* cP = light.flags & kHandleFirst ? kSelected : kUnselected;

    context->SetMatrixMode(1);
    context->LoadIdentity();
    context->Begin(OSIContext::kLines);
    context->Color(cP[0], cP[1], cP[2], 1.0f);
    context->Vertex(p.x, p.y, p.z);
    context->Color(cT[0], cT[1], cT[2], 1.0f);
    context->Vertex(t.x, t.y, t.z);
    context->End();

    OSIMatrix frame;
    frame.SetIdentity();
    frame.LookAt(p.x, p.y, p.z, t.x, t.y, t.z, up.x, up.y, up.z);
    frame.Invert();
    context->SetMatrixMode(1);
    context->LoadMatrix(frame);
    DrawBody(context, cP);

    const float zb = kMarkerDepth - length;
    context->Begin(OSIContext::kTriangleFan);
    context->Color(cT[0], cT[1], cT[2], 1.0f);
    for (const auto& v : kMarkerBase)
        context->Vertex(v[0], v[1], zb);
    context->End();
    context->Begin(OSIContext::kTriangleFan);
    context->Color(cT[0], cT[1], cT[2], 1.0f);
    context->Vertex(0.0f, 0.0f, -length);
    for (const auto& v : kMarkerSides)
        context->Vertex(v[0], v[1], zb);
    context->End();
}
} // namespace

void LightParallel::DrawInView(OSIContext* context, uint32_t) {
    DrawTwoPointLight(*this, context);
}

// The cone angles appear nowhere in the views: a spot light looks like a parallel light.
void LightSpot::DrawInView(OSIContext* context, uint32_t) {
    DrawTwoPointLight(*this, context);
}

void LightRadial::DrawInView(OSIContext* context, uint32_t) {
    const float* c = flags & kHandleFirst ? kSelected : kUnselected;
    const OSIVector3 p = MatrixTransformPoint(GetParentWorldMatrix(), position);
    OSIMatrix at;
    at.SetIdentity();
    at.Translate(p.x, p.y, p.z);
    context->SetMatrixMode(1);
    context->LoadMatrix(at);
    DrawBody(context, c);
}
