// What lights ask of the document and the image renderer while a frame is prepared and shaded:
// whether the render casts shadows at all, and the renderer's shadow queries against the scene.
// The renderer registers its implementation at start-up; without one, renders have no shadows.
#pragma once
#include <cstdint>

class LightRenderHooks {
public:
    virtual ~LightRenderHooks() = default;

    // The Project's render flag word switches shadows on (bit 0x200).
    virtual bool RenderShadowsOn() = 0;
    // The ray origin + t x direction (t in (0, 1), or any t > 0 when unbounded) against the
    // shadow-casting faces: 0 nothing hit, 1 an opaque face (transmission set to 0), 2 only
    // transparent faces (transmission filtered by each).
    virtual int32_t SceneShadowTest(const float origin[3], const float direction[3], bool unbounded,
                                    float transmission[3]) = 0;
    // True at the first face of any object hit by the ray.
    virtual bool SceneOcclusionTest(const float origin[3], const float direction[3],
                                    bool unbounded) = 0;
    // Forgets the faces the two tests remember between calls.
    virtual void ResetShadowCaches() = 0;

    // The registered hooks, or null. Registering null removes them.
    static LightRenderHooks* Get() { return sHooks; }
    static void Register(LightRenderHooks* hooks) { sHooks = hooks; }

private:
    static inline LightRenderHooks* sHooks = nullptr;
};
