// AboutWindow: the about box, a non-modal window built from window template 7503 whose
// controls are its contents; its control 0 closes it. Letters and spaces typed into it are
// kept, newest first.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"

class AboutWindow : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 7503;
    static constexpr int kKeyBufferSize = 32;

    // Null when the window cannot be made; a failure to build it also beeps.
    static AboutWindow* Create();
    AboutWindow();

    void ControlChanged(OSIEvent& event) override;
    void KeyDown(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    const char* KeyBuffer() const { return keyBuffer_; }

private:
    // Takes each accepted character; the about box does nothing more with it.
    void Typed(char c);

    int32_t keyState_ = 0;
    char keyBuffer_[kKeyBufferSize] = {};
};
