// The camera view's projection through a camera: the world ray of a view pixel and where it
// meets the camera's reference plane. The ray follows the projection the view draws with
// (perspective focal length 0.5 / tan(fov / 2) x the shorter side, orthographic scale x 0.5 x
// the shorter side), so the ray of a pixel passes through what the view shows there.
#pragma once
#include "platform/types/OSIRay.h"
#include "platform/types/OSIVector.h"

class Camera;

// Projection depths of the two kinds of camera.
constexpr float kCameraViewPerspectiveDepth = 8000.0f;
constexpr float kCameraViewOrthographicDepth = 32000.0f;
// t of a ray that never meets the reference plane.
constexpr float kCameraViewNoPlaneHit = 100000000.0f;

// True when the camera projects a view of that size: the view has area and the field of view
// (perspective) or the scale (orthographic) gives a finite, non-zero focal length.
bool CameraProjectionUsable(const Camera& camera, float width, float height);

// The unit world ray through `point` (view pixels, y down) of a `width` x `height` view. A view
// or camera without a usable projection gives the centre ray: from the eye (perspective) or the
// eye plane's centre (orthographic) along the viewing direction.
OSIRay CameraPickRay(Camera& camera, const OSIVector2& point, float width, float height);

// Where the ray meets the camera's reference plane; a parallel ray gives the point 1e8 along it.
OSIVector3 CameraPlanePoint(const Camera& camera, const OSIRay& ray);
