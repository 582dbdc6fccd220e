// The preview: the previewed controls of an info window copied into its object, by the
// object's type code. Runs on the user-interface thread when the live-update thread's
// notification arrives.
#include "app/infowin/InfoWindowSupport.h"
#include "app/infowin/LiveState.h"
#include "app/infowin/ObjectInfo.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"
#include "scene/volume/Volumetric.h"

// Copies the previewed controls into the object, with the fields chosen by its kind, and supplies
// the current time, which is 0 without a project. Whatever ApplyLivePreview writes must also be
// kept by LiveState, since closing without OK puts back only what was taken there.
float InfoCurrentTime() {
    const Project* p = Project::Instance();
    return p ? p->currentTime : 0.0f;
}

namespace {
OSIVector3 Vector(const ObjectInfo& w, int32_t first) {
    return {w.FloatValue(first), w.FloatValue(first + 1), w.FloatValue(first + 2)};
}
} // namespace

void ApplyLivePreview(ObjectInfo& w, Object* object) {
    switch (LiveKindOf(object)) {
    case LiveKind::kPlacement:
        object->Transform(TransformOfControls(w), 1);
        break;
    case LiveKind::kLight: {
        auto* l = static_cast<Light*>(object);
        l->position = Vector(w, 100);
        // A missing control reads as 0, so without this check a light whose window has no target
        // items would get its target moved to the origin.
        if (w.Has(110)) l->target = Vector(w, 110);
        float rgb[3];
        w.GetColour(200, rgb);
        l->colour = {rgb[0], rgb[1], rgb[2]};
        // The control holds a percentage: 75 becomes an intensity of 0.75.
        l->intensity = w.FloatValue(201) / 100.0f;
        if (w.Has(400)) StoreSpotAngles(w, l);
        break;
    }
    case LiveKind::kCamera: {
        auto* c = static_cast<Camera*>(object);
        c->eye = Vector(w, 100);
        c->target = Vector(w, 110);
        c->bank = w.FloatValue(120);
        c->UpdateUpVector();
        c->perspective = w.IntValue(200);
        // Must match the factor of 300 in the camera lens page: 150 in the control is a scale of
        // 0.5.
        c->orthoScale = w.FloatValue(201) * (1.0f / 300.0f);
        c->fieldOfView = w.FloatValue(202);
        c->UpdateUpVector();
        break;
    }
    case LiveKind::kSmoke: {
        auto* v = static_cast<Volumetric*>(object);
        v->centre = Vector(w, 100);
        v->radius = w.FloatValue(110);
        break;
    }
    case LiveKind::kNone:
        break;
    }
}
