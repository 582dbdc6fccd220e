/*
 * Lets the user set the turntable speeds of one model view while it spins. A dialog fills its
 * controls from the record when it is built, and each control change reads them back into the
 * record. The open dialogs form a linked list, joined in the base constructor and left in the
 * destructor, through which ForgetRecord finds those bound to a record. Closing clears the record
 * pointer at once while the window lives on for a while, so every write tests that pointer first.
 */
#include "app/views/PottersWheelDialogs.h"

#include "app/views/WorkSpaceWindowParams.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "ui/controls/OSIControl.h"

namespace {
constexpr uint16_t kVerticalTemplate = 2100;
constexpr uint16_t kAllAxesTemplate = 2101;
constexpr int32_t kCloseItem = 0;

TurntableDialog* gFirstDialog = nullptr;

void SetFloat(OSIWindow* w, int32_t item, float v) {
    if (OSIControl* c = w->GetControl(item))
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
}

void SetInt(OSIWindow* w, int32_t item, int32_t v) {
    if (OSIControl* c = w->GetControl(item))
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
}

float GetFloat(OSIWindow* w, int32_t item) {
    // Stays 0 when the window has no such item.
    float v = 0.0f;
    if (OSIControl* c = w->GetControl(item))
        c->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
    return v;
}

int32_t GetInt(OSIWindow* w, int32_t item) {
    int32_t v = 0;
    if (OSIControl* c = w->GetControl(item))
        c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    return v;
}
} // namespace

// ---- Both dialogs ----

TurntableDialog::TurntableDialog(uint16_t templateId, ModelWindowParams* record)
    : OSIWindow(templateId, kCloseBox), record_(record) {
    // If a subclass constructor throws after this, the base destructor still runs and takes the
    // dialog out of the list again.
    nextDialog_ = gFirstDialog;
    gFirstDialog = this;
}

TurntableDialog::~TurntableDialog() {
    // Walks the links themselves rather than the dialogs, so the head and a later entry are
    // removed in the same way.
    for (TurntableDialog** p = &gFirstDialog; *p; p = &(*p)->nextDialog_)
        if (*p == this) {
            *p = nextDialog_;
            break;
        }
}

TurntableDialog* TurntableDialog::First() {
    return gFirstDialog;
}

void TurntableDialog::ForgetRecord(const ModelWindowParams* record) {
    // Close only posts the deletion, so nextDialog_ can still be read afterwards.
    for (TurntableDialog* d = gFirstDialog; d; d = d->nextDialog_)
        if (d->record_ == record) d->Close();
}

void TurntableDialog::Close() {
    // Nothing is written through the record between now and the deferred deletion.
    record_ = nullptr;
    OSIPostCloseWindow(this);
}

void TurntableDialog::CloseRequest(OSIEvent&) {
    Close();
}

// ---- Vertical speed ----

PottersWheelVertical* PottersWheelVertical::Create(ModelWindowParams* record) {
    return OSICreate<PottersWheelVertical>(record);
}

PottersWheelVertical::PottersWheelVertical(ModelWindowParams* record)
    : TurntableDialog(kVerticalTemplate, record) {
    const float v = record->verticalSpeed;
    BeginDraw();
    // The signed speed is split over two controls: -1.5 shows as magnitude 1.5 with direction 0.
    // Zero counts as positive.
    SetFloat(this, 2, v < 0.0f ? -v : v);
    SetInt(this, 3, v < 0.0f ? 0 : 1);
    EndDraw();
}

void PottersWheelVertical::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kCloseItem:
        Close();
        break;
    case 2:
    case 3:
        if (record_) {
            // Both controls are read whichever one changed, since the speed needs both: magnitude
            // 2 with direction 0 stores -2.
            const float magnitude = GetFloat(this, 2);
            record_->verticalSpeed = GetInt(this, 3) == 0 ? -magnitude : magnitude;
        }
        break;
    default:
        break;
    }
}

// ---- All-axes speeds ----

PottersWheelAllAxes* PottersWheelAllAxes::Create(ModelWindowParams* record) {
    return OSICreate<PottersWheelAllAxes>(record);
}

PottersWheelAllAxes::PottersWheelAllAxes(ModelWindowParams* record)
    : TurntableDialog(kAllAxesTemplate, record) {
    BeginDraw();
    // Axes count from 0 and items from 1, because item 0 closes the dialog.
    for (int32_t axis = 0; axis < 3; ++axis)
        SetFloat(this, axis + 1, record->allAxesSpeeds[axis]);
    EndDraw();
}

void PottersWheelAllAxes::ControlChanged(OSIEvent& event) {
    if (event.message == kCloseItem) {
        Close();
        return;
    }
    // A change that arrives after Close finds no record and is dropped.
    if (event.message < 1 || event.message > 3 || !record_) return;
    for (int32_t axis = 0; axis < 3; ++axis)
        record_->allAxesSpeeds[axis] = GetFloat(this, axis + 1);
}
