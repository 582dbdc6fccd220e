// The model view's services as the time line provides them: the key-frame offer opens the
// add-key-frame dialog; the view's pop-up menu is the Composer's model view menu.
#pragma once
#include "app/views/ModelViewServices.h"

class TimelineModelViewServices : public ModelViewServices {
public:
    void ShowModelWindowMenu(OSIPoint global, ModelWindow* window, Object* object) override;
    // Null offers the key frames of the selection.
    void OfferKeyFrame(Object* object) override;
};

// Registers the one instance with the model view (at start-up).
void RegisterTimelineServices();
