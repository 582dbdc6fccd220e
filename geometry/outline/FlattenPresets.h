// The five curve-flattening presets the outline dialogs offer (angle in degrees, tolerance),
// and the pop-up item for values that match none.
#pragma once
#include <cstdint>

constexpr int32_t kFlattenPresets = 5;
constexpr int32_t kFlattenNoPreset = 5;
constexpr float kFlattenPresetAngle[kFlattenPresets] = {10.0f, 5.0f, 2.5f, 1.0f, 0.5f};
constexpr float kFlattenPresetTolerance[kFlattenPresets] = {10.0f, 5.0f, 2.5f, 1.0f, 0.5f};

// The first preset whose two values are both exactly equal, else kFlattenNoPreset.
inline int32_t MatchFlattenPreset(float angle, float tolerance) {
    int32_t k = 0;
    while (k < kFlattenPresets &&
           !(kFlattenPresetAngle[k] == angle && kFlattenPresetTolerance[k] == tolerance))
        ++k;
    return k;
}
