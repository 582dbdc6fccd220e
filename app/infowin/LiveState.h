// LiveState: what the info windows' preview writes into an object, kept as the window opened so
// that a window closed without OK puts it back exactly. The part kept depends on the object's
// type code, as the preview's does.
#pragma once
#include <cstdint>

#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIVector.h"

class Object;

enum class LiveKind { kNone, kPlacement, kLight, kCamera, kSmoke };

// The preview's kind of the object's type code.
LiveKind LiveKindOf(const Object* object);

struct LiveState {
    LiveKind kind = LiveKind::kNone;
    OSIMatrix local{};
    // Lights.
    OSIVector3 position{0.0f, 0.0f, 0.0f};
    OSIVector3 target{0.0f, 0.0f, 0.0f};
    OSIFloatColor colour{0.0f, 0.0f, 0.0f};
    float intensity = 0.0f;
    float outerCone = 0.0f;
    float innerCone = 0.0f;
    // Cameras (eye in `position`, target in `target`).
    float bank = 0.0f;
    OSIVector3 up{0.0f, 0.0f, 0.0f};
    int32_t perspective = 0;
    float orthoScale = 0.0f;
    float lens = 0.0f;
    // Smoke volumes (centre in `position`).
    float radius = 0.0f;

    void Take(Object* object);
    void Put(Object* object) const;
};
