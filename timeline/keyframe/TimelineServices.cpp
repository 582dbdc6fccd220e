/*
 * Passes the model view's requests on to the pop-up menu function and the add-key-frame dialog,
 * through one shared object that is registered with the view.
 */
#include "timeline/keyframe/TimelineServices.h"

#include "timeline/keyframe/AddKeyFrameDialog.h"
#include "tools/create/CommandMenus.h"

void TimelineModelViewServices::ShowModelWindowMenu(OSIPoint global, ModelWindow* window,
                                                    Object* object) {
    ::ShowModelWindowMenu(&global, window, object);
}

void TimelineModelViewServices::OfferKeyFrame(Object* object) {
    (void)AddKeyFrameDialog::Create(object); // it deletes itself once closed
}

void RegisterTimelineServices() {
    // Static, so the registered pointer stays valid after this function returns.
    static TimelineModelViewServices services;
    SetModelViewServices(&services);
}
