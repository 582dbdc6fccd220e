// What the camera view needs of the creation and command tools, registered by them at start-up:
// the object menu that a right click in a camera view opens.
#pragma once
#include "platform/types/OSIPoint.h"

class CameraWindow;
class Object;

class CameraViewServices {
public:
    virtual ~CameraViewServices() = default;
    // Shows and runs the object menu at the screen point: the view's four sub-menus (frame,
    // select, cameras, display mode) first, then the object's commands (object may be null).
    virtual void ShowObjectMenu(OSIPoint* where, CameraWindow* window, Object* object) = 0;
};

// Null unregisters; without services a right click opens nothing.
void SetCameraViewServices(CameraViewServices* services);
CameraViewServices* GetCameraViewServices();
