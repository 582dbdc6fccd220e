// The light's keyframe operations: making a key, storing the light in a key and evaluating the
// keys at a time.
#include "scene/light/Light.h"
#include "scene/object/KeyBlend.h"

// The key goes to the head of the list with the LightKF defaults in it; copying the light's own
// settings is left to StoreInKeyFrame. When no key can be made, the list and *out stay untouched.
OSIErr Light::NewKeyFrame(ObjectKF** out) {
    LightKF* k = LightKF::Create();
    if (!k) return kOSIErrMemory;
    k->next = keyFrames_;
    keyFrames_ = k;
    *out = k;
    return kOSINoErr;
}

// The cast is unchecked, so the key must be a LightKF, as NewKeyFrame makes. Parts outside the
// mask keep the key's earlier values, and the base class gets the same mask for its own parts.
OSIErr Light::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    auto* k = static_cast<LightKF*>(key);
    if (mask & kKeyPartPlacement) {
        k->position = position;
        k->target = target;
    }
    if (mask & kKeyPartState) {
        k->colour = colour;
        k->intensity = intensity;
        k->outerConeAngle = outerConeAngle;
        k->innerConeAngle = innerConeAngle;
        k->softShadowRadius = softShadowRadius;
    }
    return Object::StoreInKeyFrame(key, mask);
}

OSIErr Light::SetTime(float t, uint32_t mask) {
    KeyFrameWeights w;
    GetKeyFrameWeights(t, &w);
    // Without a current key the light keeps its present settings, and the base class is not asked
    // to evaluate either.
    if (!w.current) return kOSINoErr;
    // Only current is tested, yet the blends read all four keys, so before, next and after must be
    // set whenever current is.
    const auto* k0 = static_cast<LightKF*>(w.before);
    const auto* k1 = static_cast<LightKF*>(w.current);
    const auto* k2 = static_cast<LightKF*>(w.next);
    const auto* k3 = static_cast<LightKF*>(w.after);
    if (mask & kKeyPartPlacement) {
        KeyBlendVector3(position, k0->position, k1->position, k2->position, k3->position, w);
        KeyBlendVector3(target, k0->target, k1->target, k2->target, k3->target, w);
    }
    if (mask & kKeyPartState) {
        const LightKF* keys[4] = {k0, k1, k2, k3};
        float rgb[4][3];
        for (int i = 0; i < 4; ++i) {
            rgb[i][0] = keys[i]->colour.r;
            rgb[i][1] = keys[i]->colour.g;
            rgb[i][2] = keys[i]->colour.b;
        }
        float out[3];
        KeyBlendColour(out, rgb[0], rgb[1], rgb[2], rgb[3], w);
        colour = {out[0], out[1], out[2]};
        intensity = KeyBlendFloat(k0->intensity, k1->intensity, k2->intensity, k3->intensity, w);
        // Angles are blended in degrees; the cosines in a placement follow only when Place runs
        // again.
        outerConeAngle = KeyBlendFloat(k0->outerConeAngle, k1->outerConeAngle, k2->outerConeAngle,
                                       k3->outerConeAngle, w);
        innerConeAngle = KeyBlendFloat(k0->innerConeAngle, k1->innerConeAngle, k2->innerConeAngle,
                                       k3->innerConeAngle, w);
        softShadowRadius = KeyBlendFloat(k0->softShadowRadius, k1->softShadowRadius,
                                         k2->softShadowRadius, k3->softShadowRadius, w);
    }
    return Object::SetTime(t, mask);
}
