// OSIRadioPictureWindow: a picture-radio member's strip torn off into a small floating window.
// Pressing or dragging on a cell chooses that member and that cell in the control and tells
// the control's window. The member owns it; it clears the member's field when it goes.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"
#include "ui/popups/OSIRadioPictureStrip.h"

class OSIControlRadioPicture;

class OSIRadioPictureWindow : public OSIWindow {
public:
    // Small title bar, close box, content clicks.
    static constexpr uint32_t kFlags = 1 | kCloseBox | kContentClicks;

    // Null when it cannot be made.
    static OSIRadioPictureWindow* Create(OSIPoint point, OSIControlRadioPicture* head,
                                         OSIControlRadioPicture* member, int32_t memberIndex);

    // Content at the screen point, titled with the member's title, shown; throws when the
    // member has no picture holding a whole cell in both looks.
    OSIRadioPictureWindow(OSIPoint point, OSIControlRadioPicture* head,
                          OSIControlRadioPicture* member, int32_t memberIndex);
    ~OSIRadioPictureWindow() override;

    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

private:
    int32_t memberIndex_ = 0;
    OSIControlRadioPicture* head_ = nullptr;
    OSIControlRadioPicture* member_ = nullptr;
    OSIRadioPictureStrip strip_;
};
