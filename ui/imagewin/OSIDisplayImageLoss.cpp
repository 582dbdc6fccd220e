// The close dialog of an unsaved image window and its three answers.
#include "ui/imagewin/OSIDisplayImageLoss.h"

#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "ui/imagewin/OSIDisplayImage.h"

OSIDisplayImageLoss* OSIDisplayImageLoss::Create(OSIDisplayImage* owner) {
    return OSICreate<OSIDisplayImageLoss>(owner);
}

OSIDisplayImageLoss::OSIDisplayImageLoss(OSIDisplayImage* owner) : OSIWindow(kTemplate, 8) {
    OSIBeep();
    owner_ = owner;
}

OSIDisplayImageLoss::~OSIDisplayImageLoss() {
    // The owner no longer refers to a dialog that has gone.
    if (owner_ && owner_->closeDialog_ == this) owner_->closeDialog_ = nullptr;
}

void OSIDisplayImageLoss::ControlChanged(OSIEvent& event) {
    // Once either window is on its way out, further clicks change nothing.
    if (closePosted_ || !owner_ || owner_->closePosted_) return;
    switch (event.message) {
    case kSave:
        // A failed save leaves both windows and the image as they are.
        if (owner_->SaveImage() != kOSINoErr) return;
        owner_->unsaved_ = false;
        owner_->PostClose();
        break;
    case kKeep:
        PostClose();
        break;
    case kDiscard:
        owner_->PostClose();
        break;
    default:
        break;
    }
}

void OSIDisplayImageLoss::CloseRequest(OSIEvent&) {
    PostClose();
}

void OSIDisplayImageLoss::PostClose() {
    if (closePosted_) return;
    closePosted_ = true;
    OSIPostCloseWindow(this);
}
