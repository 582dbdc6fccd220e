// VolSmoke: the smoke volume ('VSMO'): a sphere of smoke whose density comes from turbulence
// noise, with its colour, density, contrast and frequency keyed over time; and VolSmokeKF, its
// keyframe, the only place the sphere and the smoke settings are stored.
#pragma once
#include <cstdint>

#include "scene/object/ObjectKF.h"
#include "scene/volume/Volumetric.h"

// Smoke keyframe chunks (each tag also its mask bit) and the settings chunk's sub-chunks.
constexpr uint32_t kSmokeKFChunkSphere = 0x8;
constexpr uint32_t kSmokeKFChunkSettings = 0x4;
constexpr uint32_t kSmokeKFColour = 0x10000;
constexpr uint32_t kSmokeKFDensity = 0x20000;
constexpr uint32_t kSmokeKFContrast = 0x40000;
constexpr uint32_t kSmokeKFFrequency = 0x30000;

class VolSmokeKF : public ObjectKF {
public:
    static VolSmokeKF* Create(); // null when it cannot be made

    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override;
    [[nodiscard]] OSIErr WriteSphereChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);

    OSIVector3 centre{0.0f, 0.0f, 0.0f};
    float radius = 1.0f;
    float smokeColour[3] = {1.0f, 1.0f, 1.0f};
    float density = 0.5f;
    float contrast = 0.5f;
    float frequency = 1.0f;

private:
    [[nodiscard]] OSIErr ReadSettingsChunk(OSIFile* f, int32_t size);
};

class VolSmoke : public Volumetric {
public:
    // A new smoke volume at the end of the root list, or null.
    static VolSmoke* Create();
    // Makes 'VSMO' objects through the factory.
    static void RegisterType();
    VolSmoke();

    [[nodiscard]] OSIErr NewKeyFrame(ObjectKF** out) override;
    [[nodiscard]] OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    // Blends the keys and keeps every value in its range: radius not below 0, colour, density
    // and contrast within 0..1, frequency within 0..10.
    [[nodiscard]] OSIErr SetTime(float t, uint32_t mask) override;
    void GetVolumeColour(const OSIVector3& point, float colour[3], float* density) const override;

    float smokeColour[3] = {1.0f, 1.0f, 1.0f};
    float density = 0.5f;
    float contrast = 0.5f;
    float frequency = 1.0f; // noise coordinates are point x frequency x 0.01
};
