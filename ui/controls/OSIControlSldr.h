// Simple slider (SLDR): a horizontal bar filled from the left up to a real value between a
// minimum and a maximum, with its title as a caption in which "^0" shows the value. Dragging
// sets the value and reports every step.
#pragma once
#include "ui/controls/OSIControl.h"

class OSIControlSldr : public OSIControl {
public:
    // Record words in thousandths: first the minimum, second the maximum, third the value.
    OSIControlSldr(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                   int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Tag 0 and 1 set the range, tag 2 the value (drawn at once); no range check.
    void SetValue(int16_t tag, int16_t format, const void* in) override;

private:
    float InRange(float v) const;

    float minimum_;
    float maximum_;
    float value_;
};
