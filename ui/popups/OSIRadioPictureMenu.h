// OSIRadioPictureMenu: the strip of a picture-radio member's cells shown against its right
// edge while its button is held. It has no tracking of its own: the control forwards moves
// to it and reads the highlighted cell at the release.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"
#include "ui/popups/OSIRadioPictureStrip.h"

class OSIControlRadioPicture;

class OSIRadioPictureMenu : public OSIWindow {
public:
    // Frameless, content clicks, no shadow on the desk.
    static constexpr uint32_t kFlags = 3 | kContentClicks | kNoShadow;

    // Null when it cannot be made (no member, or a picture without a whole cell in both looks).
    static OSIRadioPictureMenu* Create(OSIControlRadioPicture* member);

    // Shown against the member's top-right corner and drawn at once; throws as Create fails.
    explicit OSIRadioPictureMenu(OSIControlRadioPicture* member);
    // Hides it and repaints what it covered at once.
    ~OSIRadioPictureMenu() override;

    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    int32_t GetHighlighted() const { return highlighted_; }

private:
    int32_t highlighted_ = 0;
    OSIControlRadioPicture* member_ = nullptr;
    OSIRadioPictureStrip strip_;
};
