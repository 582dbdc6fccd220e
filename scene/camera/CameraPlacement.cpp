// The camera as a two-handle object: its frame at the target, moving its eye and target,
// picking and selecting them, its points for framing, and its render hooks.
#include "scene/camera/Camera.h"
#include "scene/handles/TwoPointHandles.h"

namespace {
// Shared by every camera and overwritten by each call: the eye, then the target.
MeshVertex gHandleVertexList[2];
} // namespace

OSIMatrix Camera::GetLocalMatrix() {
    UpdateUpVector();
    return AimFrame(eye, NudgedTarget(eye, target), up);
}

void Camera::Transform(const OSIMatrix& m, int32_t mode) {
    const uint32_t word = uint32_t(mode);
    const bool onlySelected = word & kTransformSelectedHandles;
    OSIVector3* movingEye = !onlySelected || (flags & kHandleFirst) ? &eye : nullptr;
    OSIVector3* movingTarget = !onlySelected || (flags & kHandleTarget) ? &target : nullptr;
    TransformParentPoints(this, m, word, movingEye, movingTarget);
    // The bank stays: a roll in the matrix is lost, the up vector follows the moved points.
    UpdateUpVector();
}

int32_t Camera::PickDistance(const OSIRay& ray, float* distance) {
    OSIVector3 worldEye, worldTarget;
    GetWorldEye(worldEye);
    GetWorldTarget(worldTarget);
    return PickTwoPoints(ray, worldEye, worldTarget, distance);
}

bool Camera::Select(const OSIRay* pick) {
    return SelectHandles(this, HandleBitsOf(this, pick));
}

bool Camera::Deselect(const OSIRay* pick) {
    return DeselectHandles(this, HandleBitsOf(this, pick));
}

MeshVertex* Camera::TransformToView(const OSIMatrix& matrix) {
    OSIMatrix w;
    matrix.Multiply(w, GetParentWorldMatrix());
    MeshVertex& first = gHandleVertexList[0];
    MeshVertex& second = gHandleVertexList[1];
    first.position = eye;
    first.viewPosition = MatrixTransformPoint(w, eye);
    first.next = &second;
    second.position = target;
    second.viewPosition = MatrixTransformPoint(w, target);
    second.next = nullptr;
    return &first;
}

OSIErr Camera::PrepareRender(float t, const OSIMatrix&, Camera*) {
    return SetTime(t, kKeyPartsAll);
}

void Camera::EndRender(float t) {
    (void)SetTime(t, kKeyPartsAll); // back to the time shown; a failure keeps the render's state
}
