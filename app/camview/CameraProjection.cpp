// Pick rays of the camera view: camera-space origin and far point of a pixel, taken into the
// world through the inverse of the camera's view matrix.
#include "app/camview/CameraProjection.h"

#include <algorithm>
#include <cmath>

#include "platform/types/OSIMatrix.h"
#include "scene/camera/Camera.h"

namespace {
// The camera-space far point of a pixel lies this far down -z.
constexpr float kFarDepth = -100.0f;

// Pixels per camera-space unit at z = -100 (perspective) or at any depth (orthographic): the
// divisor of the ray formulas; 0 when the projection is not usable.
float PixelScale(const Camera& camera, float width, float height) {
    const float m = std::min(width, height);
    if (!(m > 0.0f)) return 0.0f;
    float s = 0.0f;
    if (camera.perspective == 0) {
        s = m * camera.orthoScale;
    } else {
        const auto t = float(std::tan(double(camera.fieldOfView) * 0.5 * kOSIPi / 180.0));
        if (t > 0.0f && std::isfinite(t)) s = m / t * (1.0f / -kFarDepth);
    }
    return std::isfinite(s) && s != 0.0f ? s : 0.0f;
}
} // namespace

bool CameraProjectionUsable(const Camera& camera, float width, float height) {
    return PixelScale(camera, width, height) != 0.0f;
}

OSIRay CameraPickRay(Camera& camera, const OSIVector2& point, float width, float height) {
    const float s = PixelScale(camera, width, height);
    float x = 0.0f, y = 0.0f;
    if (s != 0.0f) {
        x = (2.0f * point.x - width) / s;
        y = (height - 2.0f * point.y) / s;
    }
    OSIVector3 origin{0.0f, 0.0f, 0.0f};
    const OSIVector3 far{x, y, kFarDepth};
    if (camera.perspective == 0) origin = {x, y, 0.0f};

    OSIMatrix inverse;
    camera.ComputeViewMatrix(inverse);
    inverse.Invert();
    OSIRay ray;
    ray.origin = MatrixTransformPoint(inverse, origin);
    const OSIVector3 worldFar = MatrixTransformPoint(inverse, far);
    worldFar.Subtract(ray.direction, ray.origin);
    Vector3Normalize(ray.direction);
    return ray;
}

OSIVector3 CameraPlanePoint(const Camera& camera, const OSIRay& ray) {
    float t = kCameraViewNoPlaneHit;
    if (!ray.HitPlane(camera.workPlanePoint, camera.workPlaneNormal, t)) t = kCameraViewNoPlaneHit;
    OSIVector3 p;
    return ray.PointAt(p, t);
}
