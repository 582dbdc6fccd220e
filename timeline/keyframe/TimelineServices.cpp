#include "timeline/keyframe/TimelineServices.h"

#include "timeline/keyframe/AddKeyFrameDialog.h"

void TimelineModelViewServices::OfferKeyFrame(Object* object) {
    (void)AddKeyFrameDialog::Create(object); // it deletes itself once closed
}

void RegisterTimelineServices() {
    static TimelineModelViewServices services;
    SetModelViewServices(&services);
}
