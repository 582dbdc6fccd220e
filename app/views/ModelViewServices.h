// What the model view asks of the subsystems above it: its pop-up menu of view presets and
// object commands, and the dialog that offers a key frame to a tool that needs one. They
// register one at start-up; without one a right-button press opens nothing and a tool that
// needs a missing key frame simply does not run.
#pragma once
#include "platform/types/OSIPoint.h"

class ModelWindow;
class Object;

class ModelViewServices {
public:
    virtual ~ModelViewServices() = default;
    // Runs the view's pop-up menu at a screen point to its end.
    virtual void ShowModelWindowMenu(OSIPoint global, ModelWindow* window, Object* object) = 0;
    // Opens the dialog that adds a key frame at the document's current time.
    virtual void OfferKeyFrame(Object* object) = 0;
};

void SetModelViewServices(ModelViewServices* services);
ModelViewServices* GetModelViewServices();
