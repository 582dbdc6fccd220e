// Push buttons: the plain button (BUTT) and the default button (DBUT) that the Enter key
// clicks. Both invert their face while pressed and report a release inside as a change.
#pragma once
#include "ui/controls/OSIControl.h"

class OSIControlButton : public OSIControl {
public:
    OSIControlButton(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                     int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
};

class OSIControlDefButton : public OSIControl {
public:
    OSIControlDefButton(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                        int32_t flags, int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
};
