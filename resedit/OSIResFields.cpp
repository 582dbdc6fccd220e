/*
 * Moves numbers and texts between the editor's dialogs and their controls, looked up by id, and
 * does the clamped rectangle arithmetic. The number and text fields skip a missing control.
 */
#include "resedit/OSIResFields.h"

#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIWindowTemplate.h"

void OSIResSetNumberField(OSIWindow* window, int32_t id, int32_t minimum, int32_t maximum,
                          int32_t value) {
    OSIControl* c = window->GetControl(id);
    if (!c) return;
    // The range goes in before the value, so the value meets its own limits and not the previous
    // ones.
    c->SetValue(OSIControl::kTagMinimum, OSIControl::kFormatInt, &minimum);
    c->SetValue(OSIControl::kTagMaximum, OSIControl::kFormatInt, &maximum);
    c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
}

void OSIResSetFieldText(OSIWindow* window, int32_t id, const OSIString& text) {
    if (OSIControl* c = window->GetControl(id))
        c->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
}

OSIString OSIResGetFieldText(OSIWindow* window, int32_t id) {
    // Returned as constructed when the window has no such control.
    OSIString text;
    if (OSIControl* c = window->GetControl(id))
        c->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
    return text;
}

int32_t OSIResGetFieldInt(OSIWindow* window, int32_t id) {
    return OSIGetControlInt(window, id);
}

void OSIResSetFieldInt(OSIWindow* window, int32_t id, int32_t value) {
    OSISetControlInt(window, id, value);
}

int16_t OSIResClamp16(int64_t value) {
    return int16_t(value < -32768 ? -32768 : (value > 32767 ? 32767 : value));
}

// The sums are 64-bit and each edge is clamped alone, so a rectangle can shrink at the limit:
// edges 32000 and 32100 moved by 700 become 32700 and 32767.
OSIRect OSIResMoved(const OSIRect& r, int64_t dh, int64_t dv) {
    OSIRect out;
    out.Set(OSIResClamp16(r.left + dh), OSIResClamp16(r.top + dv), OSIResClamp16(r.right + dh),
            OSIResClamp16(r.bottom + dv));
    return out;
}
