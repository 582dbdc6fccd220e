// Control values by item id.
#include "app/infowin/InfoControls.h"

#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"

float InfoFloat(const OSIWindow* w, int32_t id) {
    // Stays the result when the window has no such control, as GetValue is then not called.
    float v = 0.0f;
    if (OSIControl* c = w->GetControl(id))
        c->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
    return v;
}

// Asked for as an integer rather than through InfoFloat: a float holds every whole number exactly
// only up to 16777216.
int32_t InfoInt(const OSIWindow* w, int32_t id) {
    int32_t v = 0;
    if (OSIControl* c = w->GetControl(id))
        c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    return v;
}

void InfoSetFloat(OSIWindow* w, int32_t id, float value) {
    if (OSIControl* c = w->GetControl(id))
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
}

void InfoSetInt(OSIWindow* w, int32_t id, int32_t value) {
    if (OSIControl* c = w->GetControl(id))
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
}

void InfoColour(const OSIWindow* w, int32_t id, float rgb[3]) {
    // Cleared first, so that a missing control gives black and not what the caller's array held
    // before.
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (OSIControl* c = w->GetControl(id))
        c->GetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, rgb);
}

void InfoSetColour(OSIWindow* w, int32_t id, const float rgb[3]) {
    if (OSIControl* c = w->GetControl(id))
        c->SetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, rgb);
}

// A missing control and one with an empty title both give an empty string, so the caller cannot
// tell them apart.
OSIString InfoText(const OSIWindow* w, int32_t id) {
    OSIString s;
    if (OSIControl* c = w->GetControl(id))
        c->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
    return s;
}

void InfoSetText(OSIWindow* w, int32_t id, const OSIString& text) {
    if (OSIControl* c = w->GetControl(id))
        c->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
}
