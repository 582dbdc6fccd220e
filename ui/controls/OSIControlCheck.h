// Check box (CHKB): an etched square with a tick while on and its title to the right; a click
// anywhere on the control flips it.
#pragma once
#include "ui/controls/OSIControl.h"

class OSIControlCheck : public OSIControl {
public:
    // The record's third word is the initial value.
    OSIControlCheck(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                    int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    void GetValue(int16_t tag, int16_t format, void* out) override;
    void SetValue(int16_t tag, int16_t format, const void* in) override;

private:
    OSIRect Box() const;
    int32_t value_;
};
