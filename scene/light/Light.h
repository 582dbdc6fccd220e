// Light: the base of the parallel, spot and radial lights: the seven settings every kind keys
// and stores, the derived values a preparation leaves for shading, the list of every light and
// the list of the lights that shade; the light's keys and record.
#pragma once
#include <cstdint>

#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIVector.h"
#include "scene/light/LightKF.h"
#include "scene/object/Object.h"

// Index of the default light name in the scene names list.
constexpr int16_t kLightNameIndex = 8;

class Light : public Object {
public:
    ~Light() override;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    // Registers the makers of the three light codes with the object factory.
    static void RegisterTypes();

    OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    OSIErr Read(OSIFile* f, int32_t bodySize) override;
    OSIErr NewKeyFrame(ObjectKF** out) override;
    OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    OSIErr SetTime(float t, uint32_t mask) override;

    // Settings: keyed and stored by every kind.
    OSIFloatColor colour{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    OSIVector3 position{0.0f, 200.0f, 200.0f}; // parent space
    OSIVector3 target{0.0f, 150.0f, 150.0f};
    float outerConeAngle = 60.0f; // degrees
    float innerConeAngle = 40.0f;
    float softShadowRadius = 0.0f; // 0: hard shadows

    // Derived by the preparations; zero until the first one.
    OSIFloatColor shadingColour{0.0f, 0.0f, 0.0f};
    Light* nextLight = nullptr;
    Light* nextVisibleLight = nullptr;
    int32_t shadowsActive = 0;

protected:
    // Names the light, puts it at the head of the light list; the kind sets its type code and
    // adds it to the scene.
    Light();

    // Shared by the kinds' render preparation: evaluates the light at the time, places it in
    // the view's space and returns that matrix (view x parent world) through `toView`.
    OSIErr PrepareLight(float t, const OSIMatrix& view, OSIMatrix* toView);
};

// Every light, the newest first; and the lights not hidden, the oldest first, as rebuilt last.
// Neither list owns its lights.
extern Light* lightList;
extern Light* visibleLightList;

// Rebuilds visibleLightList from lightList, passing over hidden lights.
void BuildVisibleLightList();
