// Small helpers the info windows share: the document's current time, the scene lock of the
// user-interface thread's edits, and the preview's copy of controls into an object.
#pragma once

#include "platform/events/OSIThread.h"

#include "platform/types/OSIMatrix.h"

class Light;
class Object;
class ObjectInfo;

// The Project's current time, 0 without a document.
float InfoCurrentTime();

// The global mutex held for a scope: a render or a worker may be reading the scene.
struct InfoSceneLock {
    InfoSceneLock() { OSILockGlobalMutex(); }
    ~InfoSceneLock() { OSIUnlockGlobalMutex(); }
    InfoSceneLock(const InfoSceneLock&) = delete;
    InfoSceneLock& operator=(const InfoSceneLock&) = delete;
};

// The previewed controls of the window into the object, by the object's type code; no undo,
// no keyframe.
void ApplyLivePreview(ObjectInfo& window, Object* object);

// The local matrix of transform items 100-102 (translation), 110-112 (Euler angles, degrees)
// and 120-122 (scale).
OSIMatrix TransformOfControls(const ObjectInfo& window);
// Items 401 (outer cone) and 400 (inner cone, lowered to the outer one when larger).
void StoreSpotAngles(const ObjectInfo& window, Light* light);
