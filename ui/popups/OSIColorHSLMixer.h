// OSIColorHSLMixer: the modal hue-lightness field of a colour control. The colour under the
// pointer goes straight into the control and shows live in its swatch beside the colour it
// had at opening; what the control holds when tracking ends is the result.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIPoint.h"
#include "ui/popups/OSIPopUpWindow.h"

class OSIControlColor;
class OSIEvent;
class OSIImage;

class OSIColorHSLMixer : public OSIPopUpWindow {
public:
    static constexpr int32_t kWidth = 256;
    static constexpr int32_t kFieldHeight = 256;
    static constexpr int32_t kHeight = 272;
    static constexpr int32_t kStripWidth = 16;

    // Opens the mixer with its content's top-left corner at the screen point and tracks it;
    // nothing happens when it cannot be made.
    static void Run(OSIControlColor* control, OSIPoint point);

    // Throws when the control is null or the scratch strip cannot be made.
    OSIColorHSLMixer(OSIControlColor* control, OSIPoint point);
    ~OSIColorHSLMixer() override;

    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    // The mixer never reports a choice: a quick click leaves it open until the next one.
    int32_t GetChoice() override { return -1; }

    // The field's pixel at a content point, 0x00RRGGBB (the point lies inside the content).
    static uint32_t FieldPixel(int32_t x, int32_t y);
    // The colour a content point mixes; false outside the field and the grey strip.
    static bool ColorAt(OSIPoint point, OSIFloatColor* colour);

private:
    std::unique_ptr<OSIImage> scratch_;
    OSIControlColor* control_ = nullptr;
    OSIFloatColor start_{0, 0, 0};
};
