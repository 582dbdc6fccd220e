// OSIPopUpWindow: the base of the modal pop-ups. Track runs while the button that opened the
// pop-up is held (and after a quick click until the next one), feeding it synthesised mouse
// events, with the worker threads suspended and no message dispatched; the end of the session
// ends it with nothing chosen.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/windows/OSIWindow.h"

struct OSIButtonHistory;

class OSIPopUpWindow : public OSIWindow {
public:
    // Border-only child of the desk, no shadow, content clicks; hidden until the subclass
    // has sized, placed, shown and drawn it.
    static constexpr uint32_t kPopUpFlags = 0x20402;
    // A press shorter than this with nothing chosen opened the pop-up: it waits for a click.
    static constexpr float kClickSeconds = 0.5f;

    OSIPopUpWindow();
    ~OSIPopUpWindow() override;

    // The modal loop; the choice after the final release, -1 for none.
    int32_t Track();
    // One synthesised event of the code at the stored mouse point, as the loop delivers it.
    void SendEvent(int16_t code);
    virtual int32_t GetChoice() { return -1; }

protected:
    float startTime_ = 0;
    OSIPoint mouse_;
    OSIPoint previousMouse_;

private:
    void PollStep();
    // The session's end was asked for: the loop lets go at once.
    static bool Ending();
    // After a release counted since `before`: the choice follows the point where it happened.
    void FollowRelease(const OSIButtonHistory& before);
    static void FlushInput();
};
