// The camera's icon in the views, drawn in its own frame (origin at the target, the eye at
// (0, 0, d)): a 12 x 12 x 24 box at the eye, the aim line, and a square pyramid on the target.
#include <cmath>

#include "platform/draw/OSIContext.h"
#include "scene/camera/Camera.h"
#include "scene/handles/TwoPointHandles.h"

namespace {
// Body faces as (x, y, side of the eye along z), each counter-clockwise seen from outside.
constexpr int8_t kBodyFaces[6][4][3] = {
    {{-6, -6, 1}, {6, -6, 1}, {6, 6, 1}, {-6, 6, 1}},     // away from the target
    {{-6, 6, -1}, {6, 6, -1}, {6, -6, -1}, {-6, -6, -1}}, // towards the target
    {{6, -6, -1}, {6, 6, -1}, {6, 6, 1}, {6, -6, 1}},     // x = 6
    {{-6, -6, 1}, {-6, 6, 1}, {-6, 6, -1}, {-6, -6, -1}}, // x = -6
    {{-6, 6, 1}, {6, 6, 1}, {6, 6, -1}, {-6, 6, -1}},     // y = 6
    {{-6, -6, -1}, {6, -6, -1}, {6, -6, 1}, {-6, -6, 1}}, // y = -6
};
constexpr float kBodyHalfLength = 12.0f;

// The target marker: its base faces the eye, its tip sits on the target.
constexpr float kMarkerBase[4][2] = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}};
constexpr float kMarkerSides[5][2] = {{-6, -6}, {-6, 6}, {6, 6}, {6, -6}, {-6, -6}};
constexpr float kMarkerDepth = 20.0f;

const float kSelected[3] = {1.0f, 0.0f, 0.0f};
const float kUnselected[3] = {0.0f, 0.0f, 0.0f};
} // namespace

void Camera::DrawInView(OSIContext* context, uint32_t) {
    OSIVector3 span;
    eye.Subtract(span, target);
    const float d = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
    const float* cE = flags & kHandleFirst ? kSelected : kUnselected;
    const float* cT = flags & kHandleTarget ? kSelected : kUnselected;

    OSIMatrix w;
    GetParentWorldMatrix().Multiply(w, GetLocalMatrix());
    context->SetMatrixMode(1);
    context->LoadMatrix(w);

    context->Begin(OSIContext::kLines);
    context->Color(cE[0], cE[1], cE[2], 1.0f);
    context->Vertex(0.0f, 0.0f, d);
    context->Color(cT[0], cT[1], cT[2], 1.0f);
    context->Vertex(0.0f, 0.0f, 0.0f);
    context->End();

    for (const auto& face : kBodyFaces) {
        context->Begin(OSIContext::kTriangleFan);
        context->Color(cE[0], cE[1], cE[2], 1.0f);
        for (const auto& v : face)
            context->Vertex(v[0], v[1], d + v[2] * kBodyHalfLength);
        context->End();
    }

    context->Begin(OSIContext::kTriangleFan);
    context->Color(cT[0], cT[1], cT[2], 1.0f);
    for (const auto& v : kMarkerBase)
        context->Vertex(v[0], v[1], kMarkerDepth);
    context->End();
    context->Begin(OSIContext::kTriangleFan);
    context->Color(cT[0], cT[1], cT[2], 1.0f);
    context->Vertex(0.0f, 0.0f, 0.0f);
    for (const auto& v : kMarkerSides)
        context->Vertex(v[0], v[1], kMarkerDepth);
    context->End();
}
