// Placing the lights: the kinds' factories, their local frames, moving their points, picking
// and selecting their handles, their points for framing, and their placement for shading and
// for a render.
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/types/OSICreate.h"
#include "scene/handles/TwoPointHandles.h"
#include "scene/light/LightKinds.h"
#include "scene/light/LightRenderHooks.h"

namespace {
// Each kind's view points, overwritten by the next call for any light of that kind.
MeshVertex gParallelHandles[2];
MeshVertex gSpotHandles[2];
// One entry, matching the count of 1 that LightRadial::TransformToView passes: a radial light
// lists no target.
MeshVertex gRadialHandles[1];

// A null pointer stands for a point that must stay put. With kTransformSelectedHandles set and
// only kHandleTarget flagged, first is null and second is the target; without that bit both points
// move, whatever the flags.
void TransformTwoPoints(Light& l, const OSIMatrix& m, int32_t mode) {
    const uint32_t word = uint32_t(mode);
    const bool onlySelected = word & kTransformSelectedHandles;
    OSIVector3* first = !onlySelected || (l.flags & kHandleFirst) ? &l.position : nullptr;
    OSIVector3* second = !onlySelected || (l.flags & kHandleTarget) ? &l.target : nullptr;
    TransformParentPoints(&l, m, word, first, second);
}

// Works in parent space, on the stored points. The nudged target feeds both the up vector and the
// frame, so the two agree, and the light's own target is not altered.
OSIMatrix TwoPointFrame(const Light& l) {
    const OSIVector3 t = NudgedTarget(l.position, l.target);
    OSIVector3 aim, up;
    t.Subtract(aim, l.position);
    OrthogonalUp(aim, up);
    return AimFrame(l.position, t, up);
}

// Both handles are brought to world space before the test, so the ray must be in world space too.
int32_t PickTwoPointLight(Light& l, const OSIRay& ray, float* distance) {
    const OSIMatrix w = l.GetParentWorldMatrix();
    return PickTwoPoints(ray, MatrixTransformPoint(w, l.position),
                         MatrixTransformPoint(w, l.target), distance);
}

// Fills the first count entries of the list and chains them through next, ending in null. The list
// must hold count entries, and count may be at most 2. Each entry keeps the parent-space point
// beside its transformed one.
MeshVertex* ViewPoints(Light& l, const OSIMatrix& m, MeshVertex* list, int count) {
    OSIMatrix w;
    m.Multiply(w, l.GetParentWorldMatrix());
    // Position comes first, so a count of 1 gives the position alone.
    const OSIVector3* points[2] = {&l.position, &l.target};
    for (int i = 0; i < count; ++i) {
        list[i].position = *points[i];
        list[i].viewPosition = MatrixTransformPoint(w, *points[i]);
        list[i].next = i + 1 < count ? &list[i + 1] : nullptr;
    }
    return list;
}

// Converts to radians in double and narrows only the result. The default outer angle of 60 degrees
// gives about 0.5 and the inner 40 about 0.766: the wider cone has the smaller cosine.
float ConeCosine(float degrees) {
    return float(std::cos(double(degrees) * kOSIPi * (1.0 / 180.0)));
}
} // namespace

OSIErr Light::PrepareLight(float t, const OSIMatrix& view) {
    // The keys are evaluated first because the placement below reads the position, colour and cone
    // angles they set. A failure returns before the shadow switch or the render placement changes.
    if (OSIErr err = SetTime(t, kKeyPartsAll)) return err;
    LightRenderHooks* hooks = LightRenderHooks::Get();
    const bool renderShadows = hooks && hooks->RenderShadowsOn();
    // Both the render and the light must ask for shadows; without hooks the switch is 0.
    shadowsActive = renderShadows && (flags & kObjectCastsShadows) ? 1 : 0;
    PrepareRenderLighting(view);
    return kOSINoErr;
}

// A channel of 0.5 at intensity 3 gives 1.5 and stays so, while at intensity -1 it gives 0 instead
// of taking light away.
void Light::PrepareShadingColour(LightPlacement* into) const {
    // No upper clamp: an intensity above 1 brightens.
    into->shadingColour = {std::max(0.0f, colour.r * intensity),
                           std::max(0.0f, colour.g * intensity),
                           std::max(0.0f, colour.b * intensity)};
}

// ---- Parallel light ----

LightParallel* LightParallel::Create() {
    return OSICreate<LightParallel>();
}

LightParallel::LightParallel() {
    // The same code under which RegisterTypes registers this kind's maker; it is set before the
    // light joins the scene.
    type_ = "LIGP"_4cc;
    AddToScene();
}

void LightParallel::Transform(const OSIMatrix& m, int32_t mode) {
    TransformTwoPoints(*this, m, mode);
}

OSIMatrix LightParallel::GetLocalMatrix() {
    return TwoPointFrame(*this);
}

int32_t LightParallel::PickDistance(const OSIRay& ray, float* distance) {
    return PickTwoPointLight(*this, ray, distance);
}

bool LightParallel::Select(const OSIRay* pick) {
    return SelectHandles(this, HandleBitsOf(this, pick));
}

bool LightParallel::Deselect(const OSIRay* pick) {
    return DeselectHandles(this, HandleBitsOf(this, pick));
}

MeshVertex* LightParallel::TransformToView(const OSIMatrix& matrix) {
    return ViewPoints(*this, matrix, gParallelHandles, 2);
}

// The cone cosines are left alone, as a parallel light has no cone. With the default points and
// identity matrices, (0, 200, 200) minus (0, 150, 150) is (0, 50, 50), normalised to about (0,
// 0.707, 0.707).
void LightParallel::Place(const OSIMatrix& toSpace, LightPlacement* into) {
    OSIMatrix m;
    toSpace.Multiply(m, GetParentWorldMatrix());
    into->worldPosition = MatrixTransformPoint(m, position);
    into->worldPosition.Subtract(into->worldDirection, MatrixTransformPoint(m, target));
    // Normalised after the transform, since a scale in the matrices would change the length.
    Vector3Normalize(into->worldDirection);
    PrepareShadingColour(into);
}

OSIErr LightParallel::PrepareRender(float t, const OSIMatrix& view, Camera*) {
    return PrepareLight(t, view);
}

// PrepareRender moved the light's settings to the render's time, and this evaluates the keys
// again. A light without keys has nothing to restore. The render placement and shadow switch stay
// as the render left them.
void LightParallel::EndRender(float t) {
    (void)SetTime(t, kKeyPartsAll); // back to the time shown; a failure keeps the render's state
}

// ---- Spot light ----

LightSpot* LightSpot::Create() {
    return OSICreate<LightSpot>();
}

LightSpot::LightSpot() {
    type_ = "LIGS"_4cc;
    AddToScene();
}

void LightSpot::Transform(const OSIMatrix& m, int32_t mode) {
    TransformTwoPoints(*this, m, mode);
}

OSIMatrix LightSpot::GetLocalMatrix() {
    return TwoPointFrame(*this);
}

int32_t LightSpot::PickDistance(const OSIRay& ray, float* distance) {
    return PickTwoPointLight(*this, ray, distance);
}

bool LightSpot::Select(const OSIRay* pick) {
    return SelectHandles(this, HandleBitsOf(this, pick));
}

bool LightSpot::Deselect(const OSIRay* pick) {
    return DeselectHandles(this, HandleBitsOf(this, pick));
}

MeshVertex* LightSpot::TransformToView(const OSIMatrix& matrix) {
    return ViewPoints(*this, matrix, gSpotHandles, 2);
}

void LightSpot::Place(const OSIMatrix& toSpace, LightPlacement* into) {
    OSIMatrix m;
    toSpace.Multiply(m, GetParentWorldMatrix());
    into->worldPosition = MatrixTransformPoint(m, position);
    // Target minus position, the reverse of the parallel light: the default points with identity
    // matrices give about (0, -0.707, -0.707).
    MatrixTransformPoint(m, target).Subtract(into->worldDirection, into->worldPosition);
    Vector3Normalize(into->worldDirection);
    // Taken afresh at each placement, so angles that keys have changed since the last one are
    // picked up.
    into->cosOuterCone = ConeCosine(outerConeAngle);
    into->cosInnerCone = ConeCosine(innerConeAngle);
    PrepareShadingColour(into);
}

OSIErr LightSpot::PrepareRender(float t, const OSIMatrix& view, Camera*) {
    return PrepareLight(t, view);
}

void LightSpot::EndRender(float t) {
    (void)SetTime(t, kKeyPartsAll); // back to the time shown; a failure keeps the render's state
}

// ---- Radial light ----

LightRadial* LightRadial::Create() {
    return OSICreate<LightRadial>();
}

LightRadial::LightRadial() {
    type_ = "LIGR"_4cc;
    AddToScene();
}

// Bypasses TransformTwoPoints, whose flag test could hold the position still; the null second
// point leaves the target out.
void LightRadial::Transform(const OSIMatrix& m, int32_t mode) {
    TransformParentPoints(this, m, uint32_t(mode), &position, nullptr);
}

// A translation only: a radial light has no aim to turn the frame by.
OSIMatrix LightRadial::GetLocalMatrix() {
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(position.x, position.y, position.z);
    return m;
}

int32_t LightRadial::PickDistance(const OSIRay& ray, float* distance) {
    const OSIVector3 p = MatrixTransformPoint(GetParentWorldMatrix(), position);
    // The sphere is tested in world space with a fixed radius, so a parent's scale moves the
    // handle but does not resize it.
    return ray.HitSphere(p, kHandleRadius, *distance) ? 2 : 0;
}

MeshVertex* LightRadial::TransformToView(const OSIMatrix& matrix) {
    return ViewPoints(*this, matrix, gRadialHandles, 1);
}

// Direction and cone cosines are not written and keep the zeros they started with.
void LightRadial::Place(const OSIMatrix& toSpace, LightPlacement* into) {
    OSIMatrix m;
    toSpace.Multiply(m, GetParentWorldMatrix());
    into->worldPosition = MatrixTransformPoint(m, position);
    PrepareShadingColour(into);
}

OSIErr LightRadial::PrepareRender(float t, const OSIMatrix& view, Camera*) {
    return PrepareLight(t, view);
}

void LightRadial::EndRender(float t) {
    (void)SetTime(t, kKeyPartsAll); // back to the time shown; a failure keeps the render's state
}
