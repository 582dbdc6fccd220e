// Taking and putting back the previewed part of an object.
#include "app/infowin/LiveState.h"

#include "scene/camera/Camera.h"
#include "scene/light/Light.h"
#include "scene/object/Object.h"
#include "scene/volume/Volumetric.h"

// Sorts objects by type code into the kinds the preview knows, and copies the fields of that kind
// out of the object and back. Take has to run before the first preview, so that Put can return the
// values from before it. A field added to the preview must be added to both methods, or it stays
// changed after Cancel.
LiveKind LiveKindOf(const Object* object) {
    switch (object->GetType()) {
    case "MESH"_4cc:
    case "WAX "_4cc:
    case "BSPH"_4cc:
        return LiveKind::kPlacement;
    case "LIGP"_4cc:
    case "LIGR"_4cc:
    case "LIGS"_4cc:
        return LiveKind::kLight;
    case "CAM "_4cc:
    case "CAMF"_4cc:
    case "CAMI"_4cc:
    case "CAMR"_4cc:
    case "CAMT"_4cc:
        return LiveKind::kCamera;
    case "VSMO"_4cc:
        return LiveKind::kSmoke;
    default:
        return LiveKind::kNone;
    }
}

void LiveState::Take(Object* object) {
    kind = LiveKindOf(object);
    switch (kind) {
    case LiveKind::kPlacement:
        local = object->GetLocalMatrix();
        break;
    case LiveKind::kLight: {
        auto* l = static_cast<Light*>(object);
        position = l->position;
        target = l->target;
        colour = l->colour;
        intensity = l->intensity;
        outerCone = l->outerConeAngle;
        innerCone = l->innerConeAngle;
        break;
    }
    case LiveKind::kCamera: {
        auto* c = static_cast<Camera*>(object);
        position = c->eye;
        target = c->target;
        bank = c->bank;
        // The up vector is kept too, because the preview calls UpdateUpVector. Put restores the
        // kept value instead of computing it again.
        up = c->up;
        perspective = c->perspective;
        orthoScale = c->orthoScale;
        lens = c->fieldOfView;
        break;
    }
    case LiveKind::kSmoke: {
        auto* v = static_cast<Volumetric*>(object);
        position = v->centre;
        radius = v->radius;
        break;
    }
    case LiveKind::kNone:
        break;
    }
}

void LiveState::Put(Object* object) const {
    // The branches below cast by kind, so a state taken from an object of another kind must not
    // reach them. A state that was never taken holds kNone and writes nothing.
    if (LiveKindOf(object) != kind) return;
    switch (kind) {
    case LiveKind::kPlacement:
        // Uses the same call as the preview, with the matrix read by Take in place of the one
        // built from the controls.
        object->Transform(local, 1);
        break;
    case LiveKind::kLight: {
        auto* l = static_cast<Light*>(object);
        l->position = position;
        l->target = target;
        l->colour = colour;
        l->intensity = intensity;
        l->outerConeAngle = outerCone;
        l->innerConeAngle = innerCone;
        break;
    }
    case LiveKind::kCamera: {
        auto* c = static_cast<Camera*>(object);
        c->eye = position;
        c->target = target;
        c->bank = bank;
        c->up = up;
        c->perspective = perspective;
        c->orthoScale = orthoScale;
        c->fieldOfView = lens;
        break;
    }
    case LiveKind::kSmoke: {
        auto* v = static_cast<Volumetric*>(object);
        v->centre = position;
        v->radius = radius;
        break;
    }
    case LiveKind::kNone:
        break;
    }
}
