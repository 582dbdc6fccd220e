/*
 * Creates a light over one press, drag and release, with `light` carrying it between the handlers.
 * Subclasses supply the kind through MakeLight and may change how a drag moves it through Follow.
 * A null `light`, after a failed press or a finished release, makes the drag and release handlers
 * do nothing.
 */
#include "tools/create/CTNewLight.h"

#include "app/desk/ErrorReport.h"
#include "scene/document/UndoStep.h"
#include "scene/light/LightKinds.h"
#include "tools/create/CTReplace.h"

int32_t CTNewLight::MouseDown(ToolContext* context) {
    light = MakeLight();
    if (light) {
        // The two coincide until a drag calls Follow.
        light->position = light->target = context->planePoint;
        light->Update();
        if (light->SetKeyFrameAt(CurrentTime(), kKeyPartsAll) != kOSINoErr) {
            delete light; // takes it out of the scene again
            light = nullptr;
        }
    }
    if (!light) ReportError(kOSIErrMemory);
    return 0; // the drag the view runs right after the press redraws
}

int32_t CTNewLight::MouseDrag(ToolContext* context) {
    if (!light) return 0;
    Follow(context->planePoint);
    return kCTRedrawQuickAll;
}

void CTNewLight::Follow(const OSIVector3& point) {
    light->target = point;
}

int32_t CTNewLight::MouseUp(ToolContext*) {
    if (!light) return 0;
    // The key made at the press takes the final placement.
    (void)light->SetKeyFrameAt(CurrentTime(), kKeyPartsAll);
    // Recorded after the key is set, so the step sees the light as released, not as pressed.
    if (CTRecordStep({{kRedoDirection, light, kUndoNew}, {kUndoDirection, light, kUndoDelete}}))
        delete light; // not kept
    // Cleared on either outcome: the scene owns a kept light, and a deleted one must not be
    // reached again.
    light = nullptr;
    return kCTRedrawAll;
}

CTNewLightParallel::CTNewLightParallel() {
    InitOrThrow("ctLP"_4cc, 4160, 212, 18);
}

Light* CTNewLightParallel::MakeLight() {
    return LightParallel::Create();
}

CTNewLightRadial::CTNewLightRadial() {
    InitOrThrow("ctLR"_4cc, 4161, 212, 19);
}

Light* CTNewLightRadial::MakeLight() {
    return LightRadial::Create();
}

void CTNewLightRadial::Follow(const OSIVector3& point) {
    light->position = light->target = point;
}

CTNewLightSpot::CTNewLightSpot() {
    InitOrThrow("ctLS"_4cc, 4162, 212, 20);
}

Light* CTNewLightSpot::MakeLight() {
    return LightSpot::Create();
}
