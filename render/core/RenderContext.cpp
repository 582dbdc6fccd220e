/*
 * Keeps one pointer to the context of the running render and answers the lights' shadow questions
 * through it. Claim sets the pointer, Release clears it, and RenderContextHold ties the two to a
 * scope. The scene tests look the pointer up on each call, so hooks registered once follow
 * whichever context holds the place.
 */
#include "render/core/RenderContext.h"

#include <stdexcept>

#include "scene/document/Project.h"
#include "scene/light/LightRenderHooks.h"

namespace {

RenderContext* sActive = nullptr;

class RenderHooks : public LightRenderHooks {
public:
    bool RenderShadowsOn() override {
        const Project* p = Project::Instance();
        return p && (p->renderFlags & 0x200);
    }
    int32_t SceneShadowTest(const float origin[3], const float direction[3], bool unbounded,
                            float transmission[3]) override {
        RenderContext* c = sActive;
        if (!c) return 0;
        const float before[3] = {transmission[0], transmission[1], transmission[2]};
        if (c->queries.SceneShadowTest(origin, direction, unbounded, transmission)) return 1;
        // Not blocked, so a changed transmission is the sign of a filter on the way: {1, 1, 1}
        // turned into {1, 0.5, 0.5} gives 2, an untouched one 0.
        const bool filtered = transmission[0] != before[0] || transmission[1] != before[1] ||
                              transmission[2] != before[2];
        return filtered ? 2 : 0;
    }
    bool SceneOcclusionTest(const float origin[3], const float direction[3],
                            bool unbounded) override {
        RenderContext* c = sActive;
        return c && c->queries.SceneOcclusionTest(origin, direction, unbounded);
    }
    void ResetShadowCaches() override {
        if (RenderContext* c = sActive) c->queries.ResetShadowCaches();
    }
};

} // namespace

bool RenderContext::Claim(RenderContext* context) {
    if (sActive && sActive != context) return false;
    sActive = context;
    return true;
}

void RenderContext::Release(RenderContext* context) {
    // The comparison keeps a context that does not hold the place from freeing another's.
    if (sActive == context) sActive = nullptr;
}

RenderContext* RenderContext::Active() {
    return sActive;
}

RenderContextHold::RenderContextHold(RenderContext* context) : context_(context) {
    // On a throw the destructor does not run, so the other render's claim stays.
    if (!RenderContext::Claim(context)) throw std::runtime_error("another render is running");
}

void RegisterRenderHooks() {
    static RenderHooks hooks;
    LightRenderHooks::Register(&hooks);
}
