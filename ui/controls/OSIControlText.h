// Static controls: the engraved label (TEXT), the user item (USER) that its window draws
// itself, and the titled group frame (GRUP). A press on any of them is reported at once as a
// change; none tracks the mouse.
#pragma once
#include "ui/controls/OSIControl.h"

class OSIControlText : public OSIControl {
public:
    OSIControlText(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                   int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    // Tag 4 replaces the label and marks it for repaint.
    void SetValue(int16_t tag, int16_t format, const void* in) override;
};

class OSIControlUserItem : public OSIControl {
public:
    OSIControlUserItem(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                       int32_t third, int32_t first, int32_t second);
    void Draw() override {}
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
};

class OSIControlGroup : public OSIControl {
public:
    OSIControlGroup(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                    int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    // Tag 4 replaces the caption (null keeps it) and marks the frame for repaint.
    void SetValue(int16_t tag, int16_t format, const void* in) override;
};
