// Light construction and destruction, the factory registration and the two light lists.
#include "scene/light/Light.h"

#include "scene/camera/Camera.h"
#include "scene/light/LightKinds.h"

Light* lightList = nullptr;
Light* visibleLightList = nullptr;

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
}

void BuildVisibleLightList() {
    visibleLightList = nullptr;
    for (Light* l = lightList; l; l = l->nextLight) {
        if (l->flags & kObjectHidden) continue;
        l->nextVisibleLight = visibleLightList;
        visibleLightList = l;
    }
}
