// What the display operations read of the program's settings and of its higher layers: the
// model colour and low-detail switches of the preferences, the reflection picture of the shader
// palette, and the material channels. The application frame, the palettes and the materials
// fill these in at start-up; until then the defaults below hold and no material is known.
#pragma once
#include <cstdint>

#include "platform/types/OSIFloatColor.h"

class OSIImage;
class Object;

struct DisplaySettings {
    // The first preference colour: the model colour of display kind 0.
    OSIFloatColor modelColour{0.6039216f, 0.7019608f, 1.0f};
    // Quick redraws may draw the low-detail faces: in the model views, in the camera views.
    bool lowDetailInModelViews = true;
    bool lowDetailInCameraViews = true;
    // The environment display kind 5 reflects (not owned); none: nothing is reflected.
    const OSIImage* reflectionPicture = nullptr;
};

// The one record, read at every redraw.
DisplaySettings& GetDisplaySettings();

// The channels of a material (the object its owner's GetShader answers), evaluated at a
// vertex's texture coordinates. Without registered hooks a material is treated as none.
class DisplayMaterialHooks {
public:
    virtual ~DisplayMaterialHooks() = default;

    // Channel 0-7 at (u, v): a colour and the weight with which the painted colour adds to it.
    virtual void Evaluate(Object* material, int32_t channel, float u, float v, float colour[3],
                          float* weight) = 0;
    // Channel 0-7 at (u, v) from the input colour (the painted colour, 0..1).
    virtual void EvaluateColour(Object* material, int32_t channel, const float input[3], float u,
                                float v, float colour[3]) = 0;

    static DisplayMaterialHooks* Get() { return sHooks; }
    // Registering null removes them.
    static void Register(DisplayMaterialHooks* hooks) { sHooks = hooks; }

private:
    static inline DisplayMaterialHooks* sHooks = nullptr;
};
