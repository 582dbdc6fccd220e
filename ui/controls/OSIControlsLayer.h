// The controls layer as the window layer sees it: window templates and control chains of
// OSIControl, reached through OSIControlLayer.
#pragma once
#include "platform/windows/OSIControlLayer.h"

// Implements the window layer's interface to controls without any data of its own, so one object
// can serve any number of windows. BuildControls hands out the head of a chain, which the chain
// calls take until DeleteChain ends it; the remaining calls take a single control, and Next steps
// from one to the following one. Key and EditChanged both hand the event to the control, so one
// event should go through only one of them.
class OSIControlsLayer final : public OSIControlLayer {
public:
    [[nodiscard]] OSIErr LoadHeader(uint16_t id, OSIWindowHeader& header) override;
    bool BuildControls(OSIWindow* window, uint16_t id, OSIControl** head) override;

    void DeleteChain(OSIControl* head) override;
    OSIControl* FindAt(OSIControl* head, OSIPoint point) override;
    OSIControl* FindById(OSIControl* head, int32_t id) override;
    OSIControl* NextFocusable(OSIControl* head, OSIControl* after) override;
    void Show(OSIControl* head, bool shown) override;
    void WindowResized(OSIWindow* window, OSIPoint delta) override;

    OSIControl* Next(OSIControl* control) override;
    int32_t Id(OSIControl* control) override;
    OSIType Kind(OSIControl* control) override;
    OSIRect Rect(OSIControl* control) override;
    void Draw(OSIControl* control) override;
    void Track(OSIControl* control, OSIEvent& event, bool* keepTracking, bool* changed) override;
    bool Key(OSIControl* control, OSIEvent& event) override;
    void Activate(OSIControl* control, bool on) override;
    void Idle(OSIControl* control) override;
    void EditChanged(OSIWindow* window, OSIControl* control, OSIEvent& event) override;
    void GetValue(OSIControl* control, int16_t tag, int16_t format, void* out) override;
    void SetValue(OSIControl* control, int16_t tag, int16_t format, const void* in) override;
};
