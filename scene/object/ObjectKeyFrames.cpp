// The keyframe operations of Object: the list, setting and storing keys, evaluation at a time
// and the search for the four keys and Catmull-Rom weights around a time.
#include "scene/object/Object.h"

// Keeps an object's keyframes in a linked list and works out which keys, with which weights, apply
// at a time. SetKeyFrameAt finds or makes a key and hands it to StoreInKeyFrame, which, like
// SetTime, goes on to the children when the mask asks for them. NewKeyFrame here gives null with
// success, which SetKeyFrameAt takes as nothing to store. GetKeyFrameWeights may re-sort the list,
// so its head can change.
OSIErr Object::NewKeyFrame(ObjectKF** out) {
    *out = nullptr;
    return kOSINoErr;
}

void Object::DeleteKeyFrame(ObjectKF* key) {
    for (ObjectKF** link = &keyFrames_; *link; link = &(*link)->next) {
        // Working on the link makes the head no special case; a key that isn't in this list is not
        // deleted.
        if (*link == key) {
            *link = key->next;
            delete key;
            return;
        }
    }
}

ObjectKF* Object::FindKeyFrameById(int32_t keyId) {
    for (ObjectKF* k = keyFrames_; k; k = k->next) {
        if (k->id == keyId) return k;
    }
    return nullptr;
}

ObjectKF* Object::FindKeyFrameAt(float t) {
    for (ObjectKF* k = keyFrames_; k; k = k->next) {
        // Times must match exactly; among duplicates the first in list order wins.
        if (k->time == t) return k;
    }
    return nullptr;
}

OSIErr Object::SetKeyFrameAt(float t, uint32_t mask) {
    ObjectKF* k = FindKeyFrameAt(t);
    if (!k) {
        if (OSIErr err = NewKeyFrame(&k)) return err;
        if (!k) return kOSINoErr; // a class without keyframes
        k->time = t;
    }
    return StoreInKeyFrame(k, mask);
}

OSIErr Object::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    if (!(mask & kKeyPartChildren)) return kOSINoErr;
    for (Object* c = firstChild_; c; c = c->nextSibling_) {
        if (OSIErr err = c->SetKeyFrameAt(key->time, mask)) return err;
    }
    return kOSINoErr;
}

OSIErr Object::SetTime(float t, uint32_t mask) {
    if (!(mask & kKeyPartChildren)) return kOSINoErr;
    for (Object* c = firstChild_; c; c = c->nextSibling_) {
        if (OSIErr err = c->SetTime(t, mask)) return err;
    }
    return kOSINoErr;
}

OSIErr Object::DeleteKeyFrameAt(float t) {
    // The only keyframe of an object stays.
    if (CountKeyFrames() < 2) return kOSINoErr;
    if (ObjectKF* k = FindKeyFrameAt(t)) DeleteKeyFrame(k);
    return kOSINoErr;
}

int32_t Object::CountKeyFrames() const {
    int32_t n = 0;
    for (ObjectKF* k = keyFrames_; k; k = k->next)
        ++n;
    return n;
}

namespace {
void Hold(ObjectKF* k, KeyFrameWeights* w) {
    w->before = w->current = w->next = w->after = k;
    w->w0 = 0.0f;
    w->w1 = 1.0f;
    w->w2 = 0.0f;
    w->w3 = 0.0f;
    w->s = 0.0f;
}
} // namespace

void Object::GetKeyFrameWeights(float t, KeyFrameWeights* w) {
    if (!keyFrames_) {
        // Only current is cleared; the other fields keep what they held.
        w->current = nullptr;
        return;
    }
    if (!keyFrames_->next) return Hold(keyFrames_, w);
    if (ObjectKF* exact = FindKeyFrameAt(t)) return Hold(exact, w);

    keyFrames_ = ObjectKF::SortByTime(keyFrames_);
    if (t < keyFrames_->time) return Hold(keyFrames_, w);

    ObjectKF* before = keyFrames_;
    ObjectKF* current = keyFrames_;
    for (;;) {
        ObjectKF* next = current->next;
        // At the last pair the end key stands in for the missing one after it.
        ObjectKF* after = next->next ? next->next : next;
        if (t < next->time) {
            // Exact hits have returned already, so t lies strictly between the two keys and the
            // divisor is above zero. Keys at 10 and 20 with t = 15 give s = 0.5 and weights
            // -0.0625, 0.5625, 0.5625, -0.0625, which sum to 1.
            const float s = (t - current->time) / (next->time - current->time);
            const float s2 = s * s, s3 = s2 * s;
            w->before = before;
            w->current = current;
            w->next = next;
            w->after = after;
            w->s = s;
            w->w0 = -0.5f * s3 + s2 - 0.5f * s;
            w->w1 = 1.5f * s3 - 2.5f * s2 + 1.0f;
            w->w2 = -1.5f * s3 + 2.0f * s2 + 0.5f * s;
            w->w3 = 0.5f * s3 - 0.5f * s2;
            return;
        }
        if (!next->next) return Hold(next, w);
        before = current;
        current = next;
    }
}
