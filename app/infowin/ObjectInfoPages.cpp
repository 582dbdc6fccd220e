// The pages of the info windows: each loads a group of controls from the object (inside one
// drawing bracket) and stores them back.
#include <algorithm>
#include <cmath>

#include "app/infowin/InfoControls.h"
#include "app/infowin/InfoWindowSupport.h"
#include "app/infowin/ObjectInfo.h"
#include "platform/types/OSIBox.h"
#include "scene/camera/Camera.h"
#include "scene/light/Light.h"
#include "scene/object/Object.h"
#include "scene/volume/Volumetric.h"

namespace {
// Moves values between the object's fields and the window's controls, one group at a time,
// converting units on the way. The transform and spot angle conversions are shared with the
// preview, so that OK stores what the preview showed. The pages cast the object without checking
// its type, so a window may call only those that suit its object. Item ids are reused between
// pages: 400 is a cone angle for a spot light but the glow colour for a mesh.
constexpr float kToDegrees = 57.29583f;
constexpr float kToRadians = 0.01745328f;
constexpr float kOrthoShown = 300.0f;
// The order fixes the item ids: entry i belongs to check box 301 + i, so 301 is shadow casting and
// 304 is glow.
constexpr uint32_t kFlagBoxes[4] = {kObjectCastsShadows, kObjectReceivesShadows,
                                    kObjectSecondaryRays, kObjectGlows};

// A load's drawing bracket.
struct Drawing {
    // The destructor closes the bracket on every way out of a load, an exception included, so
    // BeginDraw and EndDraw stay paired.
    explicit Drawing(OSIWindow* w) : w_(w) { w_->BeginDraw(); }
    ~Drawing() { w_->EndDraw(); }
    OSIWindow* w_;
};

// A vector takes three consecutive items: a first id of 110 fills 110, 111 and 112 with x, y and
// z.
void SetVector(ObjectInfo& w, int32_t first, const OSIVector3& v) {
    w.SetFloat(first, v.x);
    w.SetFloat(first + 1, v.y);
    w.SetFloat(first + 2, v.z);
}

OSIVector3 GetVector(const ObjectInfo& w, int32_t first) {
    return {w.FloatValue(first), w.FloatValue(first + 1), w.FloatValue(first + 2)};
}

void SetColourOf(ObjectInfo& w, int32_t id, const OSIFloatColor& c) {
    const float rgb[3] = {c.r, c.g, c.b};
    w.SetColour(id, rgb);
}

OSIFloatColor ColourOf(const ObjectInfo& w, int32_t id) {
    float rgb[3];
    w.GetColour(id, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// The third number is the extent: bounds of -1 and 2.5 give 3.5.
OSIString Range(const char* axis, float lo, float hi) {
    OSIString s(axis);
    s.Append(" Range:   ^0   to   ^1   (   ^2   )");
    OSIString n;
    n.SetFloat(lo, 3);
    s.ReplaceParam(0, n);
    n.SetFloat(hi, 3);
    s.ReplaceParam(1, n);
    n.SetFloat(hi - lo, 3);
    s.ReplaceParam(2, n);
    return s;
}

OSIString Count(const char* text, int32_t count) {
    OSIString s(text);
    OSIString n;
    n.SetInt(count);
    s.ReplaceParam(0, n);
    return s;
}
} // namespace

// ---- Control values ----

float ObjectInfo::FloatValue(int32_t id) const {
    return InfoFloat(this, id);
}
int32_t ObjectInfo::IntValue(int32_t id) const {
    return InfoInt(this, id);
}
void ObjectInfo::SetFloat(int32_t id, float value) {
    InfoSetFloat(this, id, value);
}
void ObjectInfo::SetInt(int32_t id, int32_t value) {
    InfoSetInt(this, id, value);
}
void ObjectInfo::GetColour(int32_t id, float rgb[3]) const {
    InfoColour(this, id, rgb);
}
void ObjectInfo::SetColour(int32_t id, const float rgb[3]) {
    InfoSetColour(this, id, rgb);
}
void ObjectInfo::SetText(int32_t id, const OSIString& text) {
    InfoSetText(this, id, text);
}

// ---- Name ----

void ObjectInfo::LoadName() {
    Drawing d(this);
    SetText(kInfoName, object_->name);
    SetTitle(object_->name);
}

void ObjectInfo::StoreName() {
    // Without a name item there is no text to store, so the object keeps its name.
    if (Has(kInfoName)) object_->name = InfoText(this, kInfoName);
}

// ---- Transform ----

void ObjectInfo::LoadTransform() {
    Drawing d(this);
    const OSIMatrix m = object_->GetLocalMatrix();
    SetVector(*this, 100, m.GetTranslation());
    const OSIVector3 e = m.GetEulerAngles();
    // The matrix works in radians and the controls in degrees: 1.5708 shows as about 90.
    SetVector(*this, 110, {e.x * kToDegrees, e.y * kToDegrees, e.z * kToDegrees});
    SetVector(*this, 120, m.GetScale());
}

// Rebuilds the whole local matrix from the nine items, starting at the identity, so nothing of the
// old matrix survives that translation, angles and scale cannot express. The order of the three
// calls matters: changing it would place the object differently for the same numbers.
OSIMatrix TransformOfControls(const ObjectInfo& w) {
    OSIMatrix m;
    m.SetIdentity();
    const OSIVector3 t = GetVector(w, 100), r = GetVector(w, 110), s = GetVector(w, 120);
    m.Translate(t.x, t.y, t.z);
    m.RotateEuler(r.x * kToRadians, r.y * kToRadians, r.z * kToRadians);
    m.Scale(s.x, s.y, s.z);
    return m;
}

void ObjectInfo::StoreTransform() {
    object_->Transform(TransformOfControls(*this), 1);
}

// ---- Lights ----

void ObjectInfo::LoadLightParameters() {
    Drawing d(this);
    auto* l = static_cast<Light*>(object_);
    SetVector(*this, 100, l->position);
    if (Has(110)) SetVector(*this, 110, l->target);
}

void ObjectInfo::StoreLightParameters() {
    auto* l = static_cast<Light*>(object_);
    l->position = GetVector(*this, 100);
    if (Has(110)) l->target = GetVector(*this, 110);
}

void ObjectInfo::LoadLightColor() {
    Drawing d(this);
    auto* l = static_cast<Light*>(object_);
    SetColourOf(*this, 200, l->colour);
    // Intensity is shown in percent, so 0.8 reads as 80. StoreLightColor divides by the same 100
    // and applies no limit of its own.
    SetFloat(201, l->intensity * 100.0f);
}

void ObjectInfo::StoreLightColor() {
    auto* l = static_cast<Light*>(object_);
    l->colour = ColourOf(*this, 200);
    l->intensity = FloatValue(201) / 100.0f;
}

void ObjectInfo::LoadLightFlagControls() {
    Drawing d(this);
    SetInt(300, (object_->flags & kObjectCastsShadows) ? 1 : 0);
    if (Has(301)) SetFloat(301, static_cast<Light*>(object_)->softShadowRadius);
}

void ObjectInfo::StoreLightFlagControls() {
    // Clearing first lets an unticked box remove the flag; the object's other flags are untouched.
    object_->flags &= ~kObjectCastsShadows;
    if (IntValue(300)) object_->flags |= kObjectCastsShadows;
    if (Has(301)) static_cast<Light*>(object_)->softShadowRadius = FloatValue(301);
}

void ObjectInfo::LoadSpotControls() {
    // Item 400 stands for the whole spot page: without it, neither the controls nor the light's
    // cone angles are touched.
    if (!Has(400)) return;
    Drawing d(this);
    auto* l = static_cast<Light*>(object_);
    SetFloat(401, l->outerConeAngle);
    SetFloat(400, l->innerConeAngle);
}

void StoreSpotAngles(const ObjectInfo& w, Light* l) {
    l->outerConeAngle = w.FloatValue(401);
    // The outer angle is written first because it caps the inner one: outer 30 with inner 45
    // stores 30 for both. The controls are not corrected.
    l->innerConeAngle = std::min(w.FloatValue(400), l->outerConeAngle);
}

void ObjectInfo::StoreSpotControls() {
    if (Has(400)) StoreSpotAngles(*this, static_cast<Light*>(object_));
}

// ---- Smoke volumes ----

void ObjectInfo::LoadSmokeParameters() {
    Drawing d(this);
    auto* v = static_cast<Volumetric*>(object_);
    SetVector(*this, 100, v->centre);
    SetFloat(110, v->radius);
}

void ObjectInfo::StoreSmokeParameters() {
    auto* v = static_cast<Volumetric*>(object_);
    v->centre = GetVector(*this, 100);
    v->radius = FloatValue(110);
}

// ---- Cameras ----

void ObjectInfo::LoadCameraView() {
    Drawing d(this);
    auto* c = static_cast<Camera*>(object_);
    SetVector(*this, 100, c->eye);
    SetVector(*this, 110, c->target);
    SetFloat(120, c->bank);
}

void ObjectInfo::StoreCameraView() {
    auto* c = static_cast<Camera*>(object_);
    c->eye = GetVector(*this, 100);
    c->target = GetVector(*this, 110);
    c->bank = FloatValue(120);
    // Follows the writes, so the camera already holds the new eye, target and bank when it runs.
    c->UpdateUpVector();
}

void ObjectInfo::LoadCameraLens() {
    Drawing d(this);
    auto* c = static_cast<Camera*>(object_);
    SetInt(200, c->perspective);
    // A scale of 1 shows as 300 and 0.5 as 150; StoreCameraLens multiplies by the reciprocal.
    SetFloat(201, c->orthoScale * kOrthoShown);
    SetFloat(202, c->fieldOfView);
}

void ObjectInfo::StoreCameraLens() {
    auto* c = static_cast<Camera*>(object_);
    c->perspective = IntValue(200);
    c->orthoScale = FloatValue(201) * (1.0f / kOrthoShown);
    c->fieldOfView = FloatValue(202);
    c->UpdateUpVector();
}

// ---- Object flags and smoothing, glow ----

void ObjectInfo::LoadObjectFlagControls() {
    Drawing d(this);
    for (int i = 0; i < 4; ++i)
        SetInt(301 + i, (object_->flags & kFlagBoxes[i]) ? 1 : 0);
    // acos is defined only from -1 to 1, so a cosine that rounding left just above 1 would show as
    // NaN. The clamped value goes into the object as well as the control.
    object_->smoothingCos = std::clamp(object_->smoothingCos, -1.0f, 1.0f);
    // 0.31831015 is about 1 / pi, so radians become degrees: a cosine of 0.5 shows as about 60.
    SetFloat(305, float(std::acos(double(object_->smoothingCos)) * 180.0 * 0.31831015));
}

void ObjectInfo::StoreObjectFlagControls() {
    // Clears the four bits before reading the boxes, so unticked ones drop their flag and bits
    // outside kFlagBoxes are kept.
    object_->flags &= ~(kFlagBoxes[0] | kFlagBoxes[1] | kFlagBoxes[2] | kFlagBoxes[3]);
    for (int i = 0; i < 4; ++i)
        if (IntValue(301 + i)) object_->flags |= kFlagBoxes[i];
    // Turns degrees back into a cosine, 60 giving about 0.5. The sign of the angle is lost: -60 is
    // stored like 60 and loads as 60.
    const float c = float(std::cos(double(FloatValue(305)) * 3.14159 * (1.0 / 180.0)));
    object_->smoothingCos = std::clamp(c, -1.0f, 1.0f);
}

void ObjectInfo::LoadDisplayColor() {
    Drawing d(this);
    SetColour(400, object_->glowColour);
    SetFloat(401, object_->glowIntensity * 100.0f);
}

void ObjectInfo::StoreDisplayColor() {
    GetColour(400, object_->glowColour);
    // Undoes the factor of 100 in the load: 50 in the control is 0.5.
    object_->glowIntensity = FloatValue(401) * 0.01f;
}

// ---- Statistics ----

void ObjectInfo::LoadStatistics() {
    Drawing d(this);
    OSIMatrix identity;
    identity.SetIdentity();
    OSIBox3 box;
    // The zero box remains when no vertex is returned, and the three ranges then read 0 to 0.
    box.Set({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    if (MeshVertex* v = object_->TransformToView(identity)) {
        // Starts from the first vertex, because extending the zero box would pull the origin in: X
        // values from 5 to 8 would read as 0 to 8.
        box.Set(v->viewPosition, v->viewPosition);
        for (v = v->next; v; v = v->next)
            box.Extend(v->viewPosition);
    }
    SetText(900, Count("Nr of Vertices:   ^0", object_->CountVertices(false)));
    SetText(901, Count("Nr of triangles:   ^0", object_->CountFaces(false)));
    SetText(902, Range("X", box.min.x, box.max.x));
    SetText(903, Range("Y", box.min.y, box.max.y));
    SetText(904, Range("Z", box.min.z, box.max.z));
}
