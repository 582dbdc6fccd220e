// Light: the base of the parallel, spot and radial lights: the seven settings every kind keys
// and stores, the derived values a preparation leaves for shading, the list of every light and
// the list of the lights that shade; the light's keys and record.
#pragma once
#include <cstdint>

#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIVector.h"
#include "scene/light/LightKF.h"
#include "scene/object/Object.h"

// Where a light stands and how bright it shines, in the space it was placed in. A light keeps
// one placement for the lit views and one for the render, so a view redraw never moves the light
// a render is shading with.
struct LightPlacement {
    OSIVector3 worldPosition{0.0f, 0.0f, 0.0f};
    // Parallel: unit, from the target towards the light. Spot: unit cone axis, to the target.
    OSIVector3 worldDirection{0.0f, 0.0f, 0.0f};
    float cosOuterCone = 0.0f; // spot lights
    float cosInnerCone = 0.0f;
    OSIFloatColor shadingColour{0.0f, 0.0f, 0.0f};
};

// Index of the default light name in the scene names list.
constexpr int16_t kLightNameIndex = 8;

class Light : public Object {
public:
    ~Light() override;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    // Registers the makers of the three light codes with the object factory.
    static void RegisterTypes();

    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override;
    [[nodiscard]] OSIErr NewKeyFrame(ObjectKF** out) override;
    [[nodiscard]] OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    [[nodiscard]] OSIErr SetTime(float t, uint32_t mask) override;

    // ---- Shading: every kind answers all five ----
    // Places the light in the space the matrix maps world space into: its position, its
    // direction and cone (by kind) and its shading colour.
    virtual void Place(const OSIMatrix& toSpace, LightPlacement* into) = 0;
    // The lit views' placement, which AddVertexDiffuse reads.
    void PrepareLighting(const OSIMatrix& toSpace) { Place(toSpace, &viewPlacement); }
    // The render's placement, which the surface, intensity and point operations read.
    void PrepareRenderLighting(const OSIMatrix& view) { Place(view, &renderPlacement); }
    // Adds the diffuse light at a vertex (position and normal in the view placement's space) to
    // the accumulator; casts no shadow ray.
    virtual void AddVertexDiffuse(const MeshVertex& vertex, OSIFloatColor* accumulator) = 0;
    // Diffuse and highlight light at a surface point. The normal faces the viewer; without a
    // highlight accumulator neither the reflection (may be null) nor the size is read. Shadow
    // rays only when shadowsActive and shadowSwitch are both set.
    virtual void ShadeSurface(const OSIVector3& point, const OSIVector3& normal,
                              const OSIVector3* reflection, float highlightSize,
                              OSIFloatColor* diffuse, OSIFloatColor* highlight,
                              int32_t shadowSwitch) = 0;
    // 2 in a highlight (term above 0.5), else 1 when lit, else 0 (also outside a spot cone, at
    // the light, or behind any face). The outputs are written before the occlusion test.
    virtual int32_t SurfaceIntensities(const OSIVector3& point, const OSIVector3& normal,
                                       const OSIVector3& reflection, float highlightSize,
                                       int32_t shadowSwitch, float* diffuseOut,
                                       float* highlightOut) = 0;
    // Adds the light arriving at a point in space: no surface, no angle term.
    virtual void AddLightAtPoint(const OSIVector3& point, OSIFloatColor* accumulator,
                                 int32_t shadowSwitch) = 0;

    // Soft shadows of a light with a disc of softShadowRadius: the transmission averaged over
    // 7 shadow rays, or 19 when the first 7 disagree. Rays run from origin to origin + toLight
    // moved across the disc.
    void SoftShadowTransmission(const OSIVector3& origin, const OSIVector3& toLight,
                                OSIFloatColor* out);

    // Settings: keyed and stored by every kind.
    OSIFloatColor colour{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    OSIVector3 position{0.0f, 200.0f, 200.0f}; // parent space
    OSIVector3 target{0.0f, 150.0f, 150.0f};
    float outerConeAngle = 60.0f; // degrees
    float innerConeAngle = 40.0f;
    float softShadowRadius = 0.0f; // 0: hard shadows

    // Derived by the preparations; zero until the first one.
    LightPlacement viewPlacement;
    LightPlacement renderPlacement;
    Light* nextLight = nullptr;
    Light* nextVisibleLight = nullptr;
    Light* nextRenderLight = nullptr;
    int32_t shadowsActive = 0; // the render's shadow switch

protected:
    // Names the light, puts it at the head of the light list; the kind sets its type code and
    // adds it to the scene.
    Light();

    // The render preparation of every kind: evaluates the light at the time, sets the shadow
    // switch from the render and the light's flag and places the light in the view's space.
    [[nodiscard]] OSIErr PrepareLight(float t, const OSIMatrix& view);
    // The shading colour of a placement: colour x intensity, no channel below 0.
    void PrepareShadingColour(LightPlacement* into) const;
};

// Every light, the newest first; and the lights not hidden, the oldest first, as rebuilt last.
// Neither list owns its lights.
extern Light* lightList;
extern Light* visibleLightList;
// The lights a render shades with, kept apart from the views' list so that a lit redraw never
// relinks the list a render is walking.
extern Light* renderLightList;

// Rebuilds visibleLightList from lightList, passing over hidden lights.
void BuildVisibleLightList();
// Rebuilds renderLightList the same way; the renderer calls it while it prepares a frame.
void BuildRenderLightList();
