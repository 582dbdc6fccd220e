// MorphTargetsPalette: the floating palette of the Morph workspace. It keeps the two morph
// targets, A and B, each a snapshot of a scene mesh picked from a menu, shows their thumbnails,
// and holds which targets the blending tool uses, which one the morph brush pulls toward and
// the size of the targets' radius grids.
#pragma once
#include <cstdint>

#include "app/palette/BasePalette.h"

class MorphTarget;

class MorphTargetsPalette : public BasePalette {
public:
    static constexpr uint16_t kTemplate = 112;
    static constexpr OSIType kType = "MORP"_4cc;
    // Window items.
    enum : int32_t {
        kThumbnailA = 0,
        kThumbnailB = 1,
        kEnableA = 100,
        kEnableB = 101,
        kSelection = 200,
        kPrecision = 300,
    };
    // Radius-grid size of a precision index; any index outside 0..4 gives 80.
    static int32_t GridSize(int32_t index);

    // Throws when the window cannot be made.
    MorphTargetsPalette();
    ~MorphTargetsPalette() override;

    static MorphTargetsPalette* Get();

    void PlaceDefault() override;
    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    // The mesh menu of slot 0 (A) or 1 (B): remove the target or snapshot a scene mesh.
    void ChooseTarget(int32_t slot);
    // Sets the precision, shows it in its item and re-samples the targets there are; a target
    // that cannot be re-sampled keeps its grid and the status is reported. Always 0.
    [[nodiscard]] OSIErr SetPrecision(int32_t index);
    // The morph brush's target: B whenever the selection is not 0, enabled or not; null for an
    // empty slot.
    MorphTarget* GetActiveTarget() const;
    // The blending tool's targets: index 0 or 1 when that slot is enabled, else null.
    MorphTarget* GetTarget(int32_t index) const;
    // One saved copy of the selection and the enable bits for the replay of recorded steps;
    // neither touches the window items.
    void SaveSelection();
    void RestoreSelection();

    MorphTarget* targetA = nullptr;
    MorphTarget* targetB = nullptr;
    int32_t selection = 0;
    int32_t savedSelection = 0;
    uint32_t enableBits = 0;
    uint32_t savedEnableBits = 0;
    int32_t precision = 2;

private:
    void ReadEnableBits();
    MorphTarget*& Slot(int32_t slot) { return slot == 0 ? targetA : targetB; }
};

// Registers the morph-targets palette's maker with the palette set.
void RegisterMorphTargetsPalette();
