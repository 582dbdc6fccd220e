// LightKF: a light's keyed settings at one time (colour, cone angles, intensity, position,
// target, soft-shadow radius) and its keyframe record.
#pragma once
#include <cstdint>

#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIVector.h"
#include "scene/object/ObjectKF.h"

// Chunk tags of the light keyframe record and of its settings chunk.
constexpr uint32_t kLightKFChunkPlacement = 0x8;
constexpr uint32_t kLightKFChunkSettings = 0x4;
constexpr uint32_t kLightKFColour = 0x10000;
constexpr uint32_t kLightKFIntensity = 0x10001;
constexpr uint32_t kLightKFOuterCone = 0x20000;
constexpr uint32_t kLightKFInnerCone = 0x20001;
constexpr uint32_t kLightKFSoftShadow = 0x30000;

class LightKF : public ObjectKF {
public:
    // Null when it cannot be made.
    static LightKF* Create();

    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override;

    [[nodiscard]] OSIErr WritePlacementChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadPlacementChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadSettingsChunk(OSIFile* f, int32_t size);

    // The keyframe defaults: a part a key never received, by storing or reading, holds these.
    // A new key's soft-shadow radius is 10, a new light's 0.
    OSIFloatColor colour{1.0f, 1.0f, 1.0f};
    float outerConeAngle = 60.0f; // degrees
    float innerConeAngle = 40.0f;
    float intensity = 1.0f;
    OSIVector3 position{0.0f, 200.0f, 200.0f};
    OSIVector3 target{0.0f, 150.0f, 150.0f};
    float softShadowRadius = 10.0f;
};
