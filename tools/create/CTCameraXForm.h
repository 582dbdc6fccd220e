// CTCameraXForm: the base of the tools that steer the camera a camera view looks through
// (orbit, pan, dolly, track, zoom, bank). A press refuses a turning tool on an axis-locked
// camera and requires the camera's key frame at the current time; each drag recomputes the
// camera from that key frame and the pointer's whole movement since the press; the release
// stores the camera into the key frame as one undo step.
#pragma once
#include "app/toolpalette/ToolDrawer.h"
#include "platform/types/OSIVector.h"
#include "tools/create/CT.h"

class Camera;
class CameraKF;

class CTCameraXForm : public CT {
public:
    CTCameraXForm() = default;
    ~CTCameraXForm() override = default;

    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;

    // True when the tool leaves a camera with its orientation locked (front, right, top) alone.
    virtual bool RefusesAxisView() { return false; }
    // Writes the camera's own values from the key's and the delta (start point minus current
    // point, in pixels), then derives its up vector.
    virtual void ApplyCameraDelta(ToolContext* context, Camera* camera, const CameraKF* key,
                                  OSIVector2 delta);

    bool active = false;

protected:
    // The view's camera and its key frame at the current time (null when either is missing).
    static Camera* ViewCamera(ToolContext* context);
    static CameraKF* KeyNow(Camera* camera);
};

class CTCameraOrbit : public CTCameraXForm {
public:
    CTCameraOrbit();
    bool RefusesAxisView() override { return true; }
    void ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                          OSIVector2 delta) override;
};

class CTCameraPan : public CTCameraXForm {
public:
    CTCameraPan();
    bool RefusesAxisView() override { return true; }
    void ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                          OSIVector2 delta) override;
};

class CTCameraDolly : public CTCameraXForm {
public:
    CTCameraDolly();
    bool RefusesAxisView() override { return true; }
    void ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                          OSIVector2 delta) override;
};

class CTCameraTrack : public CTCameraXForm {
public:
    CTCameraTrack();
    void ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                          OSIVector2 delta) override;
};

class CTCameraZoom : public CTCameraXForm {
public:
    CTCameraZoom();
    void ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                          OSIVector2 delta) override;
};

class CTCameraBank : public CTCameraXForm {
public:
    CTCameraBank();
    bool RefusesAxisView() override { return true; }
    void ApplyCameraDelta(ToolContext*, Camera* camera, const CameraKF* key,
                          OSIVector2 delta) override;
};

// The drawer of the camera tools.
class CTCameraXFormDrawer : public ToolDrawer {
public:
    CTCameraXFormDrawer();
};
