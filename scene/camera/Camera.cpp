// Camera construction, the factory registration, the up vector, the view matrix, the world eye
// and target, and the lookup of a camera by view index.
#include "scene/camera/Camera.h"

#include <new>

#include "platform/types/OSICreate.h"
#include "scene/camera/CameraFixed.h"

namespace {
bool SamePoint(const OSIVector3& a, const OSIVector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Object* MakeFront() {
    return CameraFront::Get();
}
Object* MakeRight() {
    return CameraRight::Get();
}
Object* MakeTop() {
    return CameraTop::Get();
}
Object* MakeIso() {
    return CameraIso::Get();
}
Object* MakeCamera() {
    return Camera::Create();
}
} // namespace

Camera* Camera::Create() {
    return OSICreate<Camera>();
}

// Only "CAM " makes a new camera per call; the other four makers hand out the one shared instance
// of their class.
void Camera::RegisterTypes() {
    RegisterType("CAM "_4cc, MakeCamera);
    RegisterType("CAMF"_4cc, MakeFront);
    RegisterType("CAMR"_4cc, MakeRight);
    RegisterType("CAMT"_4cc, MakeTop);
    RegisterType("CAMI"_4cc, MakeIso);
}

Camera::Camera() {
    type_ = "CAM "_4cc;
    flags = kCameraFlags;
    name.GetIndString(kSceneNamesList, 4);
    UpdateUpVector();
    // Fixed cameras pass through here too, still typed "CAM ", because SetFixedView runs after
    // this constructor.
    AddToScene();
}

void Camera::UpdateUpVector() {
    OSIVector3 d{0.0f, 0.0f, -1.0f};
    // Coinciding points give no direction to normalize, so the -z default stays. ComputeViewMatrix
    // falls back to the same direction, which keeps up consistent with it.
    if (!SamePoint(eye, target)) target.Subtract(d, eye);
    Vector3Normalize(d);
    OSIMatrix r;
    r.SetIdentity();
    // Degrees become radians, so a bank of 90 turns the up vector by about 1.5708 around the
    // viewing axis.
    r.Rotate(float(double(bank) * kOSIPi * (1.0 / 180.0)), d.x, d.y, d.z);
    OSIVector3 u;
    OrthogonalUp(d, u);
    up = MatrixTransformPoint(r, u);
    Vector3Normalize(up);
}

OSIMatrix& Camera::ComputeViewMatrix(OSIMatrix& result) {
    // Must come first, as both LookAt calls read up.
    UpdateUpVector();
    OSIMatrix look;
    look.SetIdentity();
    if (!SamePoint(eye, target)) {
        look.LookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    } else {
        look.LookAt(eye.x, eye.y, eye.z, eye.x, eye.y, float(double(eye.z) - 1.0), up.x, up.y,
                    up.z);
    }
    OSIMatrix parent = GetParentWorldMatrix();
    parent.Invert();
    // The eye and target are in parent space, so a world point goes through the inverse parent
    // matrix first and the look matrix second.
    return look.Multiply(result, parent);
}

OSIVector3& Camera::GetWorldEye(OSIVector3& result) {
    result = MatrixTransformPoint(GetParentWorldMatrix(), eye);
    return result;
}

OSIVector3& Camera::GetWorldTarget(OSIVector3& result) {
    result = MatrixTransformPoint(GetParentWorldMatrix(), target);
    return result;
}

Camera* GetViewCamera(int32_t index) {
    Object::BuildFlatList();
    switch (index) {
    case 1:
        // Instance rather than Get, so a lookup does not create a camera as a side effect.
        return CameraFront::Instance();
    case 2:
        return CameraTop::Instance();
    case 3:
        return CameraRight::Instance();
    case 4:
        return CameraIso::Instance();
    case 5:
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
            // The exact type test passes over the fixed cameras, which carry codes of their own.
            if (o->GetType() == "CAM "_4cc) return static_cast<Camera*>(o);
        }
        return nullptr;
    default:
        return nullptr;
    }
}
