/*
 * Steers the camera of a view by dragging, with one shared press, drag and release and a separate
 * formula for each tool. The press sets the active flag only when the camera has a key frame at
 * the current time. Each drag computes the camera's values from that key, which stays unchanged
 * until the release, so rounding does not build up and moving the pointer back restores the start.
 * The release writes the camera into the key between the undo and the redo records.
 */
#include "tools/create/CTCameraXForm.h"

#include <cmath>

#include "platform/types/OSIMatrix.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraKF.h"
#include "scene/document/UndoStep.h"

namespace {
constexpr uint32_t kEyeTargetBankChunk = 0x8;
constexpr uint32_t kProjectionChunk = 0x4;
// A drag of 50 pixels turns by 1 radian, about 57 degrees.
constexpr float kTurnPerPixel = 0.02f; // radians
constexpr float kPi = 3.14159f;
constexpr float kWidestView = 179.9f;
constexpr float kNarrowestView = 0.1f;
// The orthographic zoom's logarithmic slider: 500 steps from 1/300000 up to 1000.
constexpr double kSliderSteps = 500.0;
// The largest scale divided by the smallest: 1000 / (1/300000) = 300000000.
constexpr double kScaleRange = 300000000.0;
constexpr double kSmallestScale = 3.3333333e-6;

OSIVector3 Minus(const OSIVector3& a, const OSIVector3& b) {
    OSIVector3 out;
    return a.Subtract(out, b);
}

OSIVector3 Unit(OSIVector3 v) {
    Vector3Normalize(v);
    return v;
}

// The matrix of orbit and pan: about the pivot, the turn about H by 0.02 dy first, then
// about the world's vertical by 0.02 dx. H is the horizontal at right angles to the view.
OSIMatrix TurnAbout(const OSIVector3& pivot, const OSIVector3& eye, const OSIVector3& target,
                    OSIVector2 delta) {
    OSIVector3 h;
    Minus(target, eye).Cross(h, {0.0f, 1.0f, 0.0f});
    h = Unit(h); // zero when looking straight up or down: the turn is then about z
    OSIMatrix m;
    m.SetIdentity();
    // The last call acts first on a point: the pivot is moved to the origin, the two turns follow,
    // and the pivot is moved back.
    m.Translate(pivot.x, pivot.y, pivot.z);
    m.Rotate(kTurnPerPixel * delta.x, 0.0f, 1.0f, 0.0f);
    m.Rotate(kTurnPerPixel * delta.y, h.x, h.y, h.z);
    m.Translate(-pivot.x, -pivot.y, -pivot.z);
    return m;
}
} // namespace

Camera* CTCameraXForm::ViewCamera(ToolContext* context) {
    return dynamic_cast<Camera*>(context->camera);
}

// Null for a null camera, for a time without a key, and for a key of another class, so callers
// that test the key need no separate test of the camera.
CameraKF* CTCameraXForm::KeyNow(Camera* camera) {
    return camera ? dynamic_cast<CameraKF*>(camera->FindKeyFrameAt(CurrentTime())) : nullptr;
}

int32_t CTCameraXForm::MouseDown(ToolContext* context) {
    // Cleared before the checks, so after a refused press the drags and the release do nothing.
    active = false;
    Camera* camera = ViewCamera(context);
    if (!camera) return 0;
    if (RefusesAxisView() && camera->orientationLocked) return 0;
    if (!KeyNow(camera)) {
        // This press stays inactive even if a key frame is made now; steering starts with the next
        // press.
        OfferKeyFrame(camera);
        return 0;
    }
    active = true;
    return kCTRedrawQuickViews;
}

int32_t CTCameraXForm::MouseDrag(ToolContext* context) {
    Camera* camera = ViewCamera(context);
    const CameraKF* key = KeyNow(camera);
    if (!active || !key) return 0;
    // Measured from the press, not from the previous drag. A pointer going from x 100 to 130 and
    // then 140 gives -30 and then -40, each applied to the key's values.
    const OSIVector2 delta{context->startPoint.x - context->currentPoint.x,
                           context->startPoint.y - context->currentPoint.y};
    ApplyCameraDelta(context, camera, key, delta);
    return kCTRedrawQuickViews;
}

int32_t CTCameraXForm::MouseUp(ToolContext* context) {
    Camera* camera = ViewCamera(context);
    CameraKF* key = KeyNow(camera);
    if (!active || !key) return 0;
    active = false;
    // A step the journal cannot keep (it says why) leaves the key as it was, and the camera
    // goes back to it.
    UndoStep step;
    // The undo records must be taken while the key still holds its old values, so they come before
    // SetKeyFrameAt. A nonzero answer from any of these calls skips the rest and cancels the step.
    if (step.Begin() ||
        step.Record(kUndoDirection, camera, kUndoChangeKey, key, kEyeTargetBankChunk) ||
        step.Record(kUndoDirection, camera, kUndoChangeKey, key, kProjectionChunk) ||
        step.Changing()) {
        step.Cancel();
        (void)camera->SetTime(CurrentTime(), kKeyPartsAll);
        return kCTRedrawAll;
    }
    (void)camera->SetKeyFrameAt(CurrentTime(), kKeyPartsAll);
    // The same two chunks are recorded again now that the key holds the dragged values, which redo
    // needs.
    if (!step.Record(kRedoDirection, camera, kUndoChangeKey, key, kEyeTargetBankChunk) &&
        !step.Record(kRedoDirection, camera, kUndoChangeKey, key, kProjectionChunk))
        (void)step.End(); // a step not kept puts the key and the camera back
    return kCTRedrawAll;
}

// The base moves nothing; a tool without its own version would still run the press and the
// release.
void CTCameraXForm::ApplyCameraDelta(ToolContext*, Camera*, const CameraKF*, OSIVector2) {}

CTCameraOrbit::CTCameraOrbit() {
    InitOrThrow("ctCO"_4cc, 4120, 212, 1);
}

void CTCameraOrbit::ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                                     OSIVector2 delta) {
    // The pivot is the target, so the eye swings around it at a constant distance.
    const OSIMatrix m = TurnAbout(key->target, key->eye, key->target, delta);
    camera->eye = MatrixTransformPoint(m, key->eye);
    camera->target = MatrixTransformPoint(m, key->target);
    camera->UpdateUpVector();
}

CTCameraPan::CTCameraPan() {
    InitOrThrow("ctCP"_4cc, 4121, 212, 2);
}

void CTCameraPan::ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                                   OSIVector2 delta) {
    // The pivot is the eye, so the camera turns on the spot and the target swings around it.
    const OSIMatrix m = TurnAbout(key->eye, key->eye, key->target, delta);
    camera->eye = MatrixTransformPoint(m, key->eye);
    camera->target = MatrixTransformPoint(m, key->target);
    camera->UpdateUpVector();
}

CTCameraDolly::CTCameraDolly() {
    InitOrThrow("ctCD"_4cc, 4122, 212, 3);
}

void CTCameraDolly::ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                                     OSIVector2 delta) {
    OSIVector3 away;
    // The offset is a share of the distance, 1 percent for each pixel. At distance 10 a delta of
    // 50 puts the eye at 15 and a delta of -50 at 5; the target is not written.
    Minus(key->eye, key->target).Scale(away, 0.01f * delta.y);
    key->eye.Add(camera->eye, away);
    camera->UpdateUpVector();
}

CTCameraTrack::CTCameraTrack() {
    InitOrThrow("ctCT"_4cc, 4123, 212, 4);
}

void CTCameraTrack::ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                                     OSIVector2 delta) {
    const OSIVector3 d = Unit(Minus(key->target, key->eye));
    OSIVector3 level;
    OrthogonalUp(d, level);
    OSIMatrix roll;
    // The level up vector is turned by the bank, given in degrees, about the line of sight, so
    // that tracking follows the axes of the banked picture.
    roll.SetRotation(key->bank * kPi / 180.0f, d.x, d.y, d.z);
    const OSIVector3 u = Unit(MatrixTransformPoint(roll, level));
    OSIVector3 right;
    d.Cross(right, u);
    right = Unit(right);
    // One pixel moves one world unit. A pointer moved by +10 in x gives a delta of -10 and so an
    // offset of -10 along right. Eye and target get the same offset, which keeps direction and
    // distance.
    const OSIVector3 offset{delta.x * right.x - delta.y * u.x, delta.x * right.y - delta.y * u.y,
                            delta.x * right.z - delta.y * u.z};
    key->eye.Add(camera->eye, offset);
    key->target.Add(camera->target, offset);
    camera->UpdateUpVector();
}

CTCameraZoom::CTCameraZoom() {
    InitOrThrow("ctCZ"_4cc, 4124, 212, 5);
}

void CTCameraZoom::ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                                    OSIVector2 delta) {
    if (camera->perspective) {
        // Half a degree for each pixel: 45 degrees with a delta of 20 becomes 55, and with 300 the
        // sum of 195 is held at 179.9.
        float fov = key->fieldOfView + 0.5f * delta.y;
        if (fov > kWidestView)
            fov = kWidestView;
        else if (fov < kNarrowestView)
            fov = kNarrowestView;
        camera->fieldOfView = fov;
    } else {
        // Turns the key's scale into a slider position, 0 at 1/300000 and 500 at 1000. A scale of
        // 1 lies at about 323; a delta of 10 moves it to 333 and gives a scale of about 1.48.
        // Equal drags thus multiply the scale by equal factors.
        const double start =
            kSliderSteps * std::log(300000.0 * key->orthoScale) / std::log(kScaleRange);
        double t = start + delta.y;
        // A key scale of 0 gives minus infinity and a negative one NaN. NaN fails both
        // comparisons, so the negated second test catches it and the slider goes to 0.
        if (t > kSliderSteps)
            t = kSliderSteps;
        else if (!(t >= 0.0)) // also a scale of 0 or less read from a damaged file
            t = 0.0;
        // Chosen so that exp2(c * 500) equals the whole range, which makes this the inverse of the
        // logarithm above.
        const double c = std::log(kScaleRange) / (kSliderSteps * std::log(2.0));
        camera->orthoScale = float(kSmallestScale * std::exp2(c * t));
    }
    camera->UpdateUpVector();
}

CTCameraBank::CTCameraBank() {
    InitOrThrow("ctCB"_4cc, 4125, 212, 6);
}

void CTCameraBank::ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                                    OSIVector2 delta) {
    // 3.6 divided by pi is about 1.146 degrees for each pixel, the same 0.02 radians as in orbit
    // and pan. The bank is not wrapped, so long drags can pass 360.
    camera->bank = key->bank + float(delta.x * 3.6 * 0.31831015504887655);
    camera->UpdateUpVector();
}

CTCameraXFormDrawer::CTCameraXFormDrawer() {
    InitOrThrow("ctcx"_4cc, 0, 212, 45);
}
