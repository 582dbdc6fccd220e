// Light construction and destruction, the factory registration and the two light lists.
#include "scene/light/Light.h"

#include "scene/camera/Camera.h"
#include "scene/light/LightKinds.h"

Light* lightList = nullptr;
Light* visibleLightList = nullptr;
Light* renderLightList = nullptr;

namespace {
// Takes the light off a list linked through `link`; a light not on it leaves it as it was.
void Unlist(Light** head, Light* Light::*link, Light* light) {
    for (Light** at = head; *at; at = &((*at)->*link)) {
        if (*at == light) {
            *at = light->*link;
            return;
        }
    }
}

Object* MakeParallel() {
    return LightParallel::Create();
}
Object* MakeSpot() {
    return LightSpot::Create();
}
Object* MakeRadial() {
    return LightRadial::Create();
}
} // namespace

void Light::RegisterTypes() {
    RegisterType("LIGP"_4cc, MakeParallel);
    RegisterType("LIGS"_4cc, MakeSpot);
    RegisterType("LIGR"_4cc, MakeRadial);
}

Light::Light() {
    name.GetIndString(kSceneNamesList, kLightNameIndex);
    nextLight = lightList;
    lightList = this;
}

Light::~Light() {
    Unlist(&lightList, &Light::nextLight, this);
    // Walkers that do not rebuild the visible list first must never meet a destroyed light.
    Unlist(&visibleLightList, &Light::nextVisibleLight, this);
    Unlist(&renderLightList, &Light::nextRenderLight, this);
}

namespace {
// The lights not hidden, the oldest first, linked through `link`.
Light* ListShownLights(Light* Light::*link) {
    Light* head = nullptr;
    for (Light* l = lightList; l; l = l->nextLight) {
        if (l->flags & kObjectHidden) continue;
        l->*link = head;
        head = l;
    }
    return head;
}
} // namespace

void BuildVisibleLightList() {
    visibleLightList = ListShownLights(&Light::nextVisibleLight);
}

void BuildRenderLightList() {
    renderLightList = ListShownLights(&Light::nextRenderLight);
}
