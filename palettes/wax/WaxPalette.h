// WaxPalette: the floating palette of the Wax workspace, holding the wax brushes' strength,
// size and keep-depth flag. Its items show them (strength and size as percentages) and every
// change is stored at once; the wax brushes read the fields at each dab.
#pragma once
#include <cstdint>

#include "app/palette/BasePalette.h"

class WaxPalette : public BasePalette {
public:
    static constexpr uint16_t kTemplate = 119;
    static constexpr OSIType kType = "WAX "_4cc;
    enum : int32_t { kStrengthItem = 0, kSizeItem = 1, kKeepDepthItem = 2 };
    static constexpr float kStartStrength = 0.7f;
    static constexpr float kStartSize = 0.25f;

    // Throws when the window cannot be made.
    WaxPalette();
    ~WaxPalette() override;

    static WaxPalette* Get();

    // Stores the changed item's value; the items' own ranges bound the values.
    void ControlChanged(OSIEvent& event) override;
    // 4 px from the screen's right edge and 40 px from its top.
    void PlaceDefault() override;

    float strength = kStartStrength;
    float size = kStartSize;
    // Non-zero: a stroke stays at the depth where it began.
    int32_t keepDepth = 0;
};

// Registers the wax palette's maker with the palette set.
void RegisterWaxPalette();
