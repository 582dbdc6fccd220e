// Scroll bars: horizontal (HSCR) and vertical (VSCR). A sunken track with arrows at both ends
// and a raised thumb whose length shows the visible share; arrows step by a pixel and repeat,
// the track and the thumb drag. Every move is reported at once as a change.
#pragma once
#include "ui/controls/OSIControl.h"

// The amounts and thumb of one bar.
struct OSIScrollState {
    int32_t position = 0;
    int32_t thumb = 0;
    int32_t total = 1;
    int32_t visible = 0;
};

class OSIControlScrollH : public OSIControl {
public:
    // Record words: first the visible amount, second the total, third the position.
    OSIControlScrollH(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                      int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    void WindowResized(const OSIPoint* delta) override;
    void SetScrollRange(int32_t visible, int32_t total) override;
    void GetValue(int16_t tag, int16_t format, void* out) override;
    void SetValue(int16_t tag, int16_t format, const void* in) override;

private:
    OSIScrollState state_;
};

class OSIControlScrollV : public OSIControl {
public:
    OSIControlScrollV(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                      int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    void WindowResized(const OSIPoint* delta) override;
    void SetScrollRange(int32_t visible, int32_t total) override;
    // Tag 2 gives the offset into the content that the thumb's position stands for.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    void SetValue(int16_t tag, int16_t format, const void* in) override;

private:
    OSIScrollState state_;
};
