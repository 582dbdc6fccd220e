// Text box and numeric text box.
#include "ui/controls/OSIControlEdit.h"

#include <cstdint>

#include "platform/events/OSIEvent.h"
#include "platform/windows/OSIWindow.h"

float OSIReadValue(int16_t format, const void* in) {
    if (format == OSIControl::kFormatInt) return float(*static_cast<const int32_t*>(in));
    return *static_cast<const float*>(in);
}

void OSIWriteValue(int16_t format, float value, void* out) {
    if (format != OSIControl::kFormatInt) {
        *static_cast<float*>(out) = value;
        return;
    }
    // Truncation toward zero; a value no integer holds gives the nearest end, NaN gives 0.
    int32_t i = 0;
    if (value >= 2147483520.0f)
        i = INT32_MAX;
    else if (value <= -2147483648.0f)
        i = INT32_MIN;
    else if (value == value)
        i = int32_t(value);
    *static_cast<int32_t*>(out) = i;
}

float OSIReadNumber(const OSIString& text) {
    const float v = text.ToFloat();
    return v == v ? v : 0.0f;
}

float OSIClampMaxFirst(float value, float minimum, float maximum) {
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return value;
}

namespace {
// Tracking of a press on the frame around a field: the control takes the focus on the press;
// nothing is tracked or reported.
void TrackFrame(OSIControlTextEntry* c, OSIWindow* owner, OSIEvent* e, bool* keep, bool* changed) {
    switch (e->what) {
    case kOSIMouseDown:
        if (owner) owner->FocusControl(c);
        [[fallthrough]];
    case kOSIMouseHeld:
    case kOSIMouseDragged:
    case kOSIMouseUp:
        *keep = false;
        *changed = false;
        break;
    default:
        break;
    }
}

OSIRect Inset2(const OSIRect& r) {
    OSIRect inner = r;
    inner.Inset(2, 2);
    return inner;
}
} // namespace

OSIControlEdit::OSIControlEdit(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                               int32_t flags, int32_t, int32_t, int32_t)
    : OSIControlTextEntry(owner, rect, title, flags) {
    kind_ = "EDIT"_4cc;
    CreateEdit();
    edit_->SetText(&title_);
}

OSIRect OSIControlEdit::EditRect() const {
    return Inset2(rect_);
}

void OSIControlEdit::Draw() {
    DrawFieldFrame(rect_);
    if (edit_) edit_->Update();
}

void OSIControlEdit::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackFrame(this, owner_, e, keep, changed);
}

void OSIControlEdit::GetValue(int16_t tag, int16_t, void* out) {
    if (tag == kTagTitle && edit_) edit_->GetText(static_cast<OSIString*>(out));
}

void OSIControlEdit::SetValue(int16_t tag, int16_t, const void* in) {
    if (tag == kTagTitle && edit_) edit_->SetText(static_cast<const OSIString*>(in));
}

OSIControlNumEdit::OSIControlNumEdit(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                     int32_t flags, int32_t, int32_t first, int32_t second)
    : OSIControlTextEntry(owner, rect, title, flags), minimum_(float(first * 0.001)),
      maximum_(float(second * 0.001)) {
    kind_ = "NEDI"_4cc;
    CreateEdit();
    edit_->SetText(&title_);
}

OSIRect OSIControlNumEdit::EditRect() const {
    return Inset2(rect_);
}

void OSIControlNumEdit::Draw() {
    DrawFieldFrame(rect_);
    if (edit_) edit_->Update();
}

void OSIControlNumEdit::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackFrame(this, owner_, e, keep, changed);
}

void OSIControlNumEdit::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum:
        OSIWriteValue(format, minimum_, out);
        break;
    case kTagMaximum:
        OSIWriteValue(format, maximum_, out);
        break;
    case kTagValue:
        if (edit_) edit_->GetText(&title_);
        OSIWriteValue(format, OSIClampMaxFirst(OSIReadNumber(title_), minimum_, maximum_), out);
        break;
    default:
        break;
    }
}

void OSIControlNumEdit::SetValue(int16_t tag, int16_t format, const void* in) {
    switch (tag) {
    case kTagMinimum:
        minimum_ = OSIReadValue(format, in);
        break;
    case kTagMaximum:
        maximum_ = OSIReadValue(format, in);
        break;
    case kTagValue:
        if (format == kFormatInt)
            title_.SetInt(*static_cast<const int32_t*>(in));
        else
            title_.SetFloat(*static_cast<const float*>(in), 3);
        if (edit_) edit_->SetText(&title_);
        if (owner_) {
            owner_->InvalRect(&rect_);
            OSIUpdateWindow(owner_);
        }
        break;
    default:
        break;
    }
}
