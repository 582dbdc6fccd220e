// The colour control (COLR): a 51 x 37 swatch composed from two tiles of the control bitmap,
// showing one colour (or two, for the mixer) and opening, from three hot spots, the picker
// window, the colour dialog and the HSL mixer.
#pragma once
#include <cstdint>

#include "platform/types/OSIFloatColor.h"
#include "ui/controls/OSIControl.h"

class OSIColorPicker;
class OSIImage;

class OSIControlColor : public OSIControl {
public:
    static constexpr int16_t kWidth = 51;
    static constexpr int16_t kHeight = 37;

    // red, green and blue in thousandths; the rectangle keeps only its top-left corner.
    OSIControlColor(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                    int32_t red, int32_t green, int32_t blue);
    // Deletes an open picker window.
    ~OSIControlColor() override;
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    // Tag 3 gives the colour (three floats, or 0x00RRGGBB for format 1); tags 0 to 2 give 0;
    // the title and other tags write nothing.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Tag 3 takes three floats; nothing is drawn or reported.
    void SetValue(int16_t tag, int16_t format, const void* in) override;

    // The swatch with the first colour in one part and the second in the other, drawn at once.
    void DrawColorPair(const OSIFloatColor* first, const OSIFloatColor* second);
    // Draws the swatch and tells the owner window of a change.
    void RedrawAndNotify();

    // The colour, read and written in place by the picker and the mixer.
    OSIFloatColor& Color() { return color_; }
    OSIColorPicker* GetPicker() const { return picker_; }
    // The picker window going away.
    void PickerClosed() { picker_ = nullptr; }

    // Each component x 255, truncated and clamped to 0..255, packed 0x00RRGGBB.
    static uint32_t Pack(const OSIFloatColor& colour);
    // For every pixel of the target tile: the base pixel plus colour a weighted by the mask's
    // red byte plus colour b weighted by its green byte (c x w / 256 per channel). The three
    // tiles have the target's size; false when one does not lie inside the image.
    static bool ComposeSwatch(OSIImage* image, const OSIRect& base, const OSIRect& mask,
                              const OSIRect& target, uint32_t a, uint32_t b);

private:
    void DrawSwatch(uint32_t first, uint32_t second);

    OSIColorPicker* picker_ = nullptr;
    OSIFloatColor color_{0, 0, 0};
};
