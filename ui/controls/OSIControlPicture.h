// Picture control (PICT): a picture resource stretched to the control, which doubles as a
// picture button. A picture twice the control's height holds its normal look on top and its
// pressed look below; any other picture is pressed by inverting it.
#pragma once
#include <memory>

#include "platform/image/OSIImage.h"
#include "ui/controls/OSIControl.h"

class OSIControlPicture : public OSIControl {
public:
    // The record's third word is the picture number; a picture that cannot be loaded throws.
    OSIControlPicture(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                      int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;

private:
    bool TwoLooks() const;
    void ShowLook(bool pressed);

    int32_t pictureNumber_;
    std::unique_ptr<OSIImage> picture_;
};
