// The fixed view cameras: their placements, their one key, and their instances, which the
// destructor forgets so that the next use builds a fresh camera.
#include "scene/camera/CameraFixed.h"

#include "platform/types/OSICreate.h"

namespace {
// Builds the instance on first use; a failed construction leaves the pointer null.
template <class C> C* GetInstance(C*& instance) {
    if (!instance) {
        // The pointer is set only once construction has finished, so Instance still returns null
        // while the constructor runs.
        instance = OSICreate<C>();
    }
    return instance;
}

template <class C> void Forget(C*& instance, C* self) {
    // The comparison keeps an object that is not the shared instance from clearing the pointer to
    // it.
    if (instance == self) instance = nullptr;
}
} // namespace

OSIErr CameraOneKF::NewKeyFrame(ObjectKF** out) {
    // The key takes the camera's values at the first request; later calls return it without
    // refreshing them. After a failure, out is untouched and the next call tries again.
    if (!keyFrames_) keyFrames_ = MakeKey();
    if (!keyFrames_) return kOSIErrMemory;
    *out = keyFrames_;
    return kOSINoErr;
}

ObjectKF* CameraOneKF::FindKeyFrameAt(float) {
    // Null until NewKeyFrame has made the key.
    return keyFrames_;
}

void CameraOneKF::SetFixedView(OSIType type, uint32_t flagWord, int16_t nameIndex, int32_t locked,
                               const OSIVector3& eyePoint, const OSIVector3& planeNormal) {
    // Replaces the "CAM " set by the Camera constructor, which keeps this camera out of the free
    // camera search in GetViewCamera.
    type_ = type;
    flags = flagWord;
    name.GetIndString(kSceneNamesList, nameIndex);
    orientationLocked = locked;
    perspective = 0;
    eye = eyePoint;
    target = {0.0f, 0.0f, 0.0f};
    bank = 0.0f;
    workPlanePoint = {0.0f, 0.0f, 0.0f};
    workPlaneNormal = planeNormal;
    // The Camera constructor derived up from the default eye, so it is derived again once the new
    // placement is in.
    UpdateUpVector();
}

CameraFront::CameraFront() {
    // The front, right and top views each stand 4000 units out on one axis, with the work plane
    // normal along that same axis.
    SetFixedView("CAMF"_4cc, kFixedCameraFlags, 0, 1, {0.0f, 0.0f, 4000.0f}, {0.0f, 0.0f, 1.0f});
}
CameraFront::~CameraFront() {
    Forget(sInstance, this);
}
CameraFront* CameraFront::Get() {
    return GetInstance(sInstance);
}

CameraRight::CameraRight() {
    SetFixedView("CAMR"_4cc, kFixedCameraFlags, 1, 1, {4000.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
}
CameraRight::~CameraRight() {
    Forget(sInstance, this);
}
CameraRight* CameraRight::Get() {
    return GetInstance(sInstance);
}

CameraTop::CameraTop() {
    SetFixedView("CAMT"_4cc, kFixedCameraFlags, 2, 1, {0.0f, 4000.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
}
CameraTop::~CameraTop() {
    Forget(sInstance, this);
}
CameraTop* CameraTop::Get() {
    return GetInstance(sInstance);
}

CameraIso::CameraIso() {
    // Differs from the other three: it is not locked, and its work plane is horizontal instead of
    // facing the eye. The eye lies in the direction of the default camera's, ten times as far out.
    SetFixedView("CAMI"_4cc, kIsoCameraFlags, 3, 0, {2500.0f, 2000.0f, 3500.0f},
                 {0.0f, 1.0f, 0.0f});
}
CameraIso::~CameraIso() {
    Forget(sInstance, this);
}
CameraIso* CameraIso::Get() {
    return GetInstance(sInstance);
}
