// ColorPalette: the floating palette holding the paint colour. The colour is picked from a hue
// and lightness field, a grey ramp, the swatch grid, three percentages or the colour dialog;
// the swatches can be reset, loaded from a swatch file or saved to one.
#pragma once
#include <cstdint>
#include <memory>

#include "app/palette/BasePalette.h"
#include "platform/image/OSIImage.h"

class ColorPalette : public BasePalette {
public:
    static constexpr uint16_t kTemplate = 103;
    static constexpr OSIType kType = "COLR"_4cc;
    // Window items.
    enum : int32_t {
        kCurrentItem = 0,
        kFieldItem = 1,
        kRampItem = 2,
        kSwatchItem = 3,
        kResetItem = 10,
        kLoadItem = 11,
        kSaveItem = 12,
        kRedItem = 100,
        kGreenItem = 101,
        kBlueItem = 102,
        kDialogItem = 200,
    };
    // File-type kinds of the swatch file's open and save dialogs.
    static constexpr uint32_t kSwatchOpenKind = 0x1000000;
    static constexpr uint32_t kSwatchSaveKind = 0x2000000;

    // Throws when the window or its pictures cannot be made.
    ColorPalette();
    ~ColorPalette() override;

    static ColorPalette* Get();

    uint32_t GetColor() const { return color; }
    // Stores the word as it is, shows it and writes the percentages.
    void SetColor(uint32_t word);
    // One saved copy for the replay of recorded steps; restoring redraws nothing.
    void SaveColor() { savedColor = color; }
    void RestoreColor() { color = savedColor; }

    void PlaceDefault() override;
    void MouseEvent(OSIEvent&) override {}
    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    // The dialogs' halves: the swatches read from or written to a chosen file; a success clears
    // the failure an earlier command left on the message line.
    static void LoadSwatches();
    static void SaveSwatches();

    uint32_t color = 0;
    uint32_t savedColor = 0;

private:
    // Inside a drawing bracket: store, fill item 0, and write the percentages when asked.
    void ShowColor(uint32_t word, bool percentages);
    void WritePercentages();
    void DrawSwatch(int32_t index);
    void ClickSwatch(const OSIEvent& event);
    void ReadPercentages();

    std::unique_ptr<OSIImage> field_;
    std::unique_ptr<OSIImage> ramp_;
};

// Byte of a percentage: trunc(percent x 255 x 0.01), clamped to 0..255 (NaN gives 0).
uint8_t PercentToByte(float percent);

// Registers the colour palette's maker with the palette set.
void RegisterColorPalette();
