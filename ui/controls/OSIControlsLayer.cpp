// The window layer's calls into window templates and control chains.
#include "ui/controls/OSIControlsLayer.h"

#include "platform/events/OSIEvent.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIWindowTemplate.h"

// Passes the window layer's requests on to window templates and OSIControl objects. Calls that
// take a head leave the walk along the chain to that control's own method, while the others act on
// the one control given. LoadHeader and BuildControls each load the template by id into a local
// copy, so neither needs the other to have run first. Key returns whether the control changed, and
// EditChanged turns that result into a notice to the window.
OSIErr OSIControlsLayer::LoadHeader(uint16_t id, OSIWindowHeader& header) {
    OSIWindowTemplate t;
    const OSIErr err = OSIWindowTemplate::Load(id, t);
    if (err != kOSINoErr) return err;
    header.size = t.size;
    header.minSize = t.minSize;
    header.maxSize = t.maxSize;
    header.position = t.position;
    header.title = t.title;
    header.flags = t.flags;
    return kOSINoErr;
}

// The result is only the template's valid flag, while the chain goes out through head in either
// case, so the two have to be looked at separately.
bool OSIControlsLayer::BuildControls(OSIWindow* window, uint16_t id, OSIControl** head) {
    OSIWindowTemplate t;
    *head = OSIWindowTemplate::CreateControls(window, id, t);
    return t.valid;
}

// Only the head is deleted here, so how far the chain goes with it rests on OSIControl's
// destructor. A null head does nothing, as delete ignores it.
void OSIControlsLayer::DeleteChain(OSIControl* head) {
    delete head;
}

OSIControl* OSIControlsLayer::FindAt(OSIControl* head, OSIPoint point) {
    return head->FindAt(&point);
}

OSIControl* OSIControlsLayer::FindById(OSIControl* head, int32_t id) {
    return head->FindById(&id);
}

OSIControl* OSIControlsLayer::NextFocusable(OSIControl* head, OSIControl* after) {
    // The count starts at zero for each search, so nothing carries over from an earlier one.
    int16_t passed = 0;
    return head->NextFocusable(after, &passed);
}

void OSIControlsLayer::Show(OSIControl* head, bool shown) {
    head->Show(shown);
}

void OSIControlsLayer::WindowResized(OSIWindow* window, OSIPoint delta) {
    // Tested before BeginDraw, so that a window without controls leaves no drawing begun and not
    // ended.
    if (!window->GetControls()) return;
    window->BeginDraw();
    window->GetControls()->WindowResized(&delta);
    window->EndDraw();
}

OSIControl* OSIControlsLayer::Next(OSIControl* control) {
    return control->GetNext();
}

int32_t OSIControlsLayer::Id(OSIControl* control) {
    return control->GetId();
}

OSIType OSIControlsLayer::Kind(OSIControl* control) {
    return control->GetKind();
}

OSIRect OSIControlsLayer::Rect(OSIControl* control) {
    return control->Rect();
}

void OSIControlsLayer::Draw(OSIControl* control) {
    control->Draw();
}

void OSIControlsLayer::Track(OSIControl* control, OSIEvent& event, bool* keepTracking,
                             bool* changed) {
    control->Track(&event, keepTracking, changed);
}

bool OSIControlsLayer::Key(OSIControl* control, OSIEvent& event) {
    // Starts false, so a control that leaves the flag alone counts as unchanged.
    bool changed = false;
    control->Key(&event, &changed);
    return changed;
}

void OSIControlsLayer::Activate(OSIControl* control, bool on) {
    control->Activate(on);
}

void OSIControlsLayer::Idle(OSIControl* control) {
    control->Idle();
}

void OSIControlsLayer::EditChanged(OSIWindow* window, OSIControl* control, OSIEvent& event) {
    if (Key(control, event)) OSINotifyControlChanged(window, control);
}

// GetValue and SetValue pass tags and formats through as plain numbers, though each layer has its
// own constants for them. If a pair checked here drifts apart, the build stops instead of a
// control reading the wrong value.
static_assert(kOSIValueMinimum == OSIControl::kTagMinimum && kOSIValue == OSIControl::kTagValue &&
              kOSIValueColor == OSIControl::kTagColor && kOSIValueTitle == OSIControl::kTagTitle);
static_assert(kOSIFormatFloat == OSIControl::kFormatFloat &&
              kOSIFormatInt == OSIControl::kFormatInt &&
              kOSIFormatString == OSIControl::kFormatString);

void OSIControlsLayer::GetValue(OSIControl* control, int16_t tag, int16_t format, void* out) {
    control->GetValue(tag, format, out);
}

void OSIControlsLayer::SetValue(OSIControl* control, int16_t tag, int16_t format, const void* in) {
    control->SetValue(tag, format, in);
}
