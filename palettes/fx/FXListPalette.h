// FXListPalette: the floating palette of the FX workspace. One row per FX of the FX list, in
// list order, with the current FX marked; a press on a row makes its FX current and selects the
// FX proxy tool, and a row whose FX has options carries a badge ("Edit" or the FX's colour)
// that opens them when pressed and released over it. It draws and hit-tests everything itself.
#pragma once
#include <cstdint>

#include "app/palette/BasePalette.h"

class FX;

class FXListPalette : public BasePalette {
public:
    static constexpr uint16_t kTemplate = 108;
    static constexpr OSIType kType = "FX  "_4cc;
    static constexpr OSIType kProxyToolId = "fxFX"_4cc;
    static constexpr int16_t kRowHeight = 16;
    static constexpr int16_t kNameWidth = 96;
    static constexpr int16_t kWidth = 128;

    // Throws when the window cannot be made.
    FXListPalette();
    ~FXListPalette() override;

    static FXListPalette* Get();

    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    // Sized to hold every row, 4 px from the screen's right edge and 40 px from its top.
    void PlaceDefault() override;

    // The whole row, its name area and its badge area, in content coordinates.
    static OSIRect RowRect(int32_t row);
    static OSIRect NameRect(int32_t row);
    static OSIRect BadgeRect(int32_t row);
    // The badge kind of an FX: the top byte of its options word (0 none, 1 "Edit", 2 colour).
    static uint32_t BadgeKind(FX* fx);
    // The first FX whose badge (a non-zero kind) or whose name area holds the point, or null.
    static FX* BadgeHit(OSIPoint where);
    static FX* NameHit(OSIPoint where);
    // The row of an FX in the list, or -1.
    static int32_t RowOf(const FX* fx);

private:
    void DrawRow(FX* fx, int32_t row, bool current);
    void InvertBadge(const FX* fx);
    void InvalRow(const FX* fx);
    void Pick(FX* fx, OSIEvent& event);
};

// Registers the FX list palette's maker with the palette set.
void RegisterFXListPalette();
