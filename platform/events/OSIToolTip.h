// Tool tips: after the pointer has rested over a window's content for more than 0.65 s, a
// small yellow box below it names what lies there; any movement or input removes it.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"
#include "platform/windows/OSIWindow.h"

class OSIEvent;

// Rest needed before a tip shows, in seconds.
constexpr float kOSIToolTipDelay = 0.65f;

// One idle step: the event's where is the tip's position (global), text what it says.
void OSIToolTipIdle(OSIEvent& event, const OSIString& text);
// Input happened: the rest starts again and any tip goes.
void OSIToolTipReset();
// The clock at the last pointer movement or input the tips have seen: a tip may show from
// kOSIToolTipDelay after it, at the next pass of the main loop.
float OSIToolTipLastInput();
void OSIEnableToolTips(int32_t enabled);
int32_t OSIToolTipsEnabled();

class OSIToolTipWindow : public OSIWindow {
public:
    // Shows the tip at position with text, keeping the current one when it already is that.
    static void Show(OSIPoint position, const OSIString& text);
    static void Hide();
    // The tip on screen, or null.
    static OSIToolTipWindow* Current();

    // Throws when the window cannot be built.
    OSIToolTipWindow(OSIPoint position, const OSIString& text);
    ~OSIToolTipWindow() override;

    void Draw(OSIEvent& event) override;
    // Clicks, keys and point lookups pass through to the window behind.
    OSIWindow* GetKeyTarget() override { return GetNextBehind(true); }

    const OSIString& Text() const { return text_; }

private:
    OSIString text_;
};
