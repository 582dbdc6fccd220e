// The camera's keyframe operations: making and finding keys, storing the camera in a key and
// evaluating the keys at a time.
#include "scene/camera/Camera.h"
#include "scene/object/KeyBlend.h"

// The key is returned unlinked: NewKeyFrame puts it in the list, while CameraOneKF keeps it as its
// only key. The perspective switch and the work plane are not part of a key.
CameraKF* Camera::MakeKey() {
    CameraKF* k = CameraKF::Create();
    if (!k) return nullptr;
    k->orthoScale = orthoScale;
    k->fieldOfView = fieldOfView;
    k->eye = eye;
    k->target = target;
    k->bank = bank;
    return k;
}

OSIErr Camera::NewKeyFrame(ObjectKF** out) {
    CameraKF* k = MakeKey();
    if (!k) return kOSIErrMemory;
    // Goes in at the head without regard to time, which this method does not set.
    k->next = keyFrames_;
    keyFrames_ = k;
    *out = k;
    return kOSINoErr;
}

ObjectKF* Camera::FindKeyFrameAt(float t) {
    return Object::FindKeyFrameAt(t);
}

OSIErr Camera::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    // The cast is unchecked, so the key must be a CameraKF.
    auto* k = static_cast<CameraKF*>(key);
    if (mask & kKeyPartPlacement) {
        k->eye = eye;
        k->target = target;
        k->bank = bank;
    }
    if (mask & kKeyPartState) {
        k->orthoScale = orthoScale;
        k->fieldOfView = fieldOfView;
    }
    return Object::StoreInKeyFrame(key, mask);
}

OSIErr Camera::SetTime(float t, uint32_t mask) {
    KeyFrameWeights w;
    GetKeyFrameWeights(t, &w);
    // Without a current key the camera keeps its values, and the base class's SetTime is skipped
    // as well.
    if (!w.current) return kOSINoErr;
    // All four keys are dereferenced below, so none may be null once current is set.
    auto* k0 = static_cast<CameraKF*>(w.before);
    auto* k1 = static_cast<CameraKF*>(w.current);
    auto* k2 = static_cast<CameraKF*>(w.next);
    auto* k3 = static_cast<CameraKF*>(w.after);
    if (mask & kKeyPartPlacement) {
        KeyBlendVector3(eye, k0->eye, k1->eye, k2->eye, k3->eye, w);
        KeyBlendVector3(target, k0->target, k1->target, k2->target, k3->target, w);
        bank = KeyBlendFloat(k0->bank, k1->bank, k2->bank, k3->bank, w);
        // Follows all three blends because up depends on eye, target and bank together.
        UpdateUpVector();
    }
    if (mask & kKeyPartState) {
        orthoScale =
            KeyBlendFloat(k0->orthoScale, k1->orthoScale, k2->orthoScale, k3->orthoScale, w);
        fieldOfView =
            KeyBlendFloat(k0->fieldOfView, k1->fieldOfView, k2->fieldOfView, k3->fieldOfView, w);
    }
    return Object::SetTime(t, mask);
}
