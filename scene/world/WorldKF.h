// WorldKF: the World's animated settings at one time (colours, clouds and haze) and its
// keyframe record.
#pragma once
#include <cstdint>

#include "scene/object/ObjectKF.h"

constexpr uint32_t kWorldKFChunkSettings = 0x4;
constexpr int32_t kWorldKFSettingsPayload = 192;

// The 24 animated floats, in the order of the World's fields.
struct WorldSettings {
    float solidColour[3] = {0.0f, 0.0f, 0.0f};
    float skyColour[3] = {0.2f, 0.2f, 0.6f};
    float groundColour[3] = {0.3f, 0.3f, 0.3f};
    float cloudColour[3] = {1.0f, 1.0f, 1.0f};
    float cloudShadeColour[3] = {0.0f, 0.0f, 0.0f};
    float cloudScale = 1.0f;
    float cloudCover = 0.5f;
    float cloudOffsetX = 0.0f;
    float cloudOffsetZ = 0.0f;
    float hazeColour[3] = {1.0f, 1.0f, 1.0f};
    float hazeAmount = 1.0f;
    float hazeFalloff = 25.0f;
};
static_assert(sizeof(WorldSettings) == 24 * sizeof(float));

// Writes and reads the tagged values of a settings chunk (sub-tags in any order on reading).
[[nodiscard]] OSIErr WriteWorldSettingsChunk(OSIFile* f, const WorldSettings& s);
[[nodiscard]] OSIErr ReadWorldSettingsChunk(OSIFile* f, int32_t size, WorldSettings* s);

class WorldKF : public ObjectKF {
public:
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override;
    [[nodiscard]] OSIErr WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);

    WorldSettings settings;
};
