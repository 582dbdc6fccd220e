// BrushPalette: the floating palette of the brush tools: the brush set as thumbnails (two a
// row, scrolled), the strength, size and spacing sliders, the invert toggle and the depth-mode,
// symmetry and tilt pop-ups. It owns the brush set (read from PREF 129 at start-up, written back
// at shutdown) and carries the stroke engine's settings and state.
#pragma once
#include <cstdint>
#include <memory>

#include "app/palette/BasePalette.h"
#include "palettes/brush/BrushStroke.h"
#include "platform/image/OSIImage.h"

class Brush;

class BrushPalette : public BasePalette, public BrushStroke {
public:
    static constexpr uint16_t kTemplate = 7000;
    static constexpr int16_t kSheetPicture = 2300;
    static constexpr int32_t kMenuList = 126;
    static constexpr OSIType kSetType = "PREF"_4cc;
    static constexpr int32_t kSetNumber = 129;
    // Rows the palette's own icons need (the pop-ups' pictures, then the item icons).
    static constexpr int32_t kSheetHeight = 496;
    static constexpr int32_t kSheetWidth = 96;

    // Throws when the kept-profile brush or a fitting picture sheet cannot be had.
    BrushPalette();
    // Writes the brush set and deletes every brush.
    ~BrushPalette() override;

    static BrushPalette* Get();

    void PlaceDefault() override;
    void Draw(OSIEvent& event) override;
    void MouseEvent(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;
    void Resized(OSIEvent* event) override;

    void RedrawBrushList();
    // The brush set file: read (the brushes before a damage kept, the stock brushes when none
    // reads; a file that did not read whole named on the message line) and written through a
    // temporary file renamed over the old one, with the records that gave no brush in their
    // places; a file that did not read whole is written only when the brushes were changed.
    // A whole read (or none, with no file) and a write clear the failure an earlier command
    // left on the message line.
    static void LoadBrushes();
    static void SaveBrushes();
    // Deletes every brush and forgets what was kept of the set file.
    static void DiscardBrushes();

    // Brush menu actions on the current brush.
    void DuplicateBrush();
    void DeleteBrush();

    int32_t activeItem = -1;
    int32_t inverted = 0;
    std::unique_ptr<OSIImage> sheet;

private:
    void UpdateListScroll();
    void DrawBrushList();
    void ClickBrushList(OSIEvent& event);
    void BrushMenu(OSIEvent& event);
    void DrawItem(int32_t id);
    void DrawSlider(const OSIRect& r, const OSIString& label, float value);
    void DrawIconItem(const OSIRect& r, const OSIString& label, int32_t column, int32_t row);
    void RadiusCircle();
    int32_t ScrollOffset() const;

    std::unique_ptr<Brush> keptBrush_;
};

// Registers the brush palette's maker with the palette set.
void RegisterBrushPalette();
