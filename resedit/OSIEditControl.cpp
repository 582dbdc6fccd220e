/*
 * Copies a control record into numbered dialog fields when the window is built, and back into the
 * record when OK is reported. Filling and applying use the same field numbers, so a change to one
 * must be matched in the other. The record is edited in place through a plain pointer, which
 * Forget clears along with the editor; filling and applying do nothing after that.
 */
#include "resedit/OSIEditControl.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "resedit/OSIResControl.h"
#include "resedit/OSIResFields.h"

namespace {
constexpr int32_t kOK = 0;
// Same order as the outputs of GetPropertyLabels: the text, then p3, p1 and p2.
constexpr int32_t kLabels[4] = {98, 94, 93, 92};
constexpr int32_t kVisible = 0x10;
constexpr int32_t kMaxCoordinate = 32000;
constexpr int32_t kMaxValue = 32000000;
} // namespace

OSIEditControl* OSIEditControl::Create(OSIWindow* editor, OSIResControl* control) {
    return OSICreate<OSIEditControl>(editor, control);
}

OSIEditControl::OSIEditControl(OSIWindow* editor, OSIResControl* control)
    : OSIResDependentWindow(kTemplate, kCloseBox, {editor, control}), editor_(editor),
      control_(control) {
    OSIPoint at;
    at.Set(-32000, 1);
    MoveTo(at);
    BeginDraw();
    FillFields();
    EndDraw();
    Show(true);
}

void OSIEditControl::Forget() {
    editor_ = nullptr;
    control_ = nullptr;
}

// Reads the low two bits: 2 gives 1, 3 gives 2, and both 0 and 1 give 0. The mask lets callers
// shift the vertical pair down without clearing what lies above it.
int32_t OSIEditControl::ChoiceFromBits(int32_t bits) {
    switch (bits & 3) {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

int32_t OSIEditControl::BitsFromChoice(int32_t choice) {
    return choice == 1 ? 2 : (choice == 2 ? 3 : 0);
}

void OSIEditControl::FillFields() {
    if (!control_) return;
    OSIString labels[4];
    control_->GetPropertyLabels(labels[0], labels[1], labels[2], labels[3]);
    for (int i = 0; i < 4; ++i)
        OSIResSetFieldText(this, kLabels[i], labels[i]);
    const OSIResControl& c = *control_;
    // Labels carry negative ids of their own: the field reaches down to the control's id, so
    // an unchanged OK keeps it rather than making it 0.
    OSIResSetNumberField(this, 1, std::min(0, c.id), 10000000, c.id);
    const OSIStringNode* text = c.text.GetString(OSIResGetCurrentLanguage());
    OSIResSetFieldText(this, 2, text ? text->text : OSIString());
    OSIResSetNumberField(this, 3, -kMaxCoordinate, kMaxCoordinate, c.rect.left);
    OSIResSetNumberField(this, 4, -kMaxCoordinate, kMaxCoordinate, c.rect.top);
    OSIResSetNumberField(this, 5, 2, kMaxCoordinate, c.rect.right - c.rect.left);
    OSIResSetNumberField(this, 6, 2, kMaxCoordinate, c.rect.bottom - c.rect.top);
    OSIResSetFieldInt(this, 7, (c.flags & kVisible) ? 1 : 0);
    OSIResSetNumberField(this, 8, -kMaxValue, kMaxValue, c.p3);
    OSIResSetNumberField(this, 9, -kMaxValue, kMaxValue, c.p1);
    OSIResSetNumberField(this, 10, -kMaxValue, kMaxValue, c.p2);
    OSIResSetFieldInt(this, 11, ChoiceFromBits(c.flags));
    OSIResSetFieldInt(this, 12, ChoiceFromBits(c.flags >> 2));
}

void OSIEditControl::ApplyFields() {
    if (!control_) return;
    OSIResControl& c = *control_;
    c.id = OSIResGetFieldInt(this, 1);
    // Text is stored just where the record already has a string for the current language; none is
    // added here.
    if (OSIStringNode* text = c.text.GetString(OSIResGetCurrentLanguage()))
        text->text = OSIResGetFieldText(this, 2);
    const int16_t left = OSIResClamp16(OSIResGetFieldInt(this, 3));
    const int16_t top = OSIResClamp16(OSIResGetFieldInt(this, 4));
    // Position plus size may pass the rectangle's 16-bit range; the far edge stops there.
    c.rect.Set(left, top, OSIResClamp16(int64_t(left) + OSIResGetFieldInt(this, 5)),
               OSIResClamp16(int64_t(top) + OSIResGetFieldInt(this, 6)));
    c.flags &= ~kVisible;
    if (OSIResGetFieldInt(this, 7) != 0) c.flags |= kVisible;
    c.p3 = OSIResGetFieldInt(this, 8);
    c.p1 = OSIResGetFieldInt(this, 9);
    c.p2 = OSIResGetFieldInt(this, 10);
    // Replaces the low four bits and keeps the rest. Horizontal choice 2 with vertical choice 1
    // gives 3 | (2 << 2) = 11.
    c.flags = (c.flags & ~0xF) | BitsFromChoice(OSIResGetFieldInt(this, 11)) |
              (BitsFromChoice(OSIResGetFieldInt(this, 12)) << 2);
}

void OSIEditControl::ControlChanged(OSIEvent& event) {
    if (event.message != kOK || !control_ || IsClosing()) return;
    // The old rectangle must be invalidated before the fields are applied and the new one after,
    // or a moved control would leave its old image behind.
    if (editor_) editor_->InvalRect(&control_->rect);
    ApplyFields();
    if (editor_) editor_->InvalRect(&control_->rect);
    Close();
}
