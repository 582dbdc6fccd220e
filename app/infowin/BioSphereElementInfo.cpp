// The numeric window of one BioSphere blob element.
#include <cmath>

#include "app/infowin/BioSphereInfo.h"
#include "app/infowin/InfoControls.h"
#include "app/infowin/InfoWindowSupport.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/blob/BioSphere.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Undo.h"

namespace {
// Shown value = stored value x scale.
constexpr float kRadiusScale = 100.0f * 0.0025f;
// Each scale and its factor below multiply to 1, so a value left alone comes back the same up to
// rounding: an energy of 0.5 shows as 5, and OK stores 5 x 0.1 = 0.5.
constexpr float kEnergyScale = 100.0f * 0.1f;
constexpr float kOblatenessScale = 100.0f * 0.2f;
// Stored value = typed value x factor.
constexpr float kRadiusBack = 400.0f * 0.01f;
constexpr float kEnergyBack = 10.0f * 0.01f;
constexpr float kOblatenessBack = 5.0f * 0.01f;

void SetVector(OSIWindow* w, int32_t first, const OSIVector3& v) {
    InfoSetFloat(w, first, v.x);
    InfoSetFloat(w, first + 1, v.y);
    InfoSetFloat(w, first + 2, v.z);
}

OSIVector3 Vector(const OSIWindow* w, int32_t first) {
    return {InfoFloat(w, first), InfoFloat(w, first + 1), InfoFloat(w, first + 2)};
}
} // namespace

BioSphereElementInfo* BioSphereElementInfo::Create(BioSphere* object, OvalElement* element) {
    return OSICreate<BioSphereElementInfo>(object, element);
}

BioSphereElementInfo::BioSphereElementInfo(BioSphere* object, OvalElement* element)
    : OSIWindow(kTemplate, kCloseBox), object_(object), element_(element) {
    LoadValues();
    Show(true);
}

// Compares addresses only, because element_ may point to an element that has been freed. The
// object is checked first: its list may be walked only while it is still in the scene.
OvalElement* BioSphereElementInfo::Element() {
    if (!element_) return nullptr;
    bool present = Object::IsInScene(object_);
    if (present) {
        present = false;
        for (const OvalElement* e = object_->elements; e && !present; e = e->next)
            present = e == element_;
    }
    if (!present) element_ = nullptr; // gone: never read through it again
    return element_;
}

void BioSphereElementInfo::LoadValues() {
    const OvalElement* e = Element();
    if (!e) return;
    BeginDraw();
    SetVector(this, 100, e->centre);
    SetVector(this, 200, e->direction);
    InfoSetFloat(this, 300, e->radius * kRadiusScale);
    InfoSetFloat(this, 301, e->energy * kEnergyScale);
    InfoSetFloat(this, 302, e->oblateness * kOblatenessScale);
    EndDraw();
}

void BioSphereElementInfo::StoreValues() {
    OvalElement* e = Element();
    if (!e) return;
    {
        // Held through the key storing and the evaluation as well, so that no other holder of the
        // mutex sees half of the edit. The scope ends before the windows are invalidated.
        InfoSceneLock lock;
        e->centre = Vector(this, 100);
        const OSIVector3 v = Vector(this, 200);
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // The direction is stored with length 1: a typed (0, 3, 4) has length 5 and becomes (0,
        // 0.6, 0.8). A zero, overflowing or NaN length cannot be divided by, so the Y axis is
        // taken instead.
        if (length > 0.0f && std::isfinite(length))
            e->direction = {v.x / length, v.y / length, v.z / length};
        else
            e->direction = {0.0f, 1.0f, 0.0f};
        e->radius = InfoFloat(this, 300) * kRadiusBack;
        e->energy = InfoFloat(this, 301) * kEnergyBack;
        e->oblateness = InfoFloat(this, 302) * kOblatenessBack;
        // The journal has reported a step it could not take.
        (void)StoreObjectInKeyFrame(object_);
        (void)object_->SetTime(InfoCurrentTime(), kKeyPartsAll);
    }
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

void BioSphereElementInfo::ControlChanged(OSIEvent& event) {
    if (closing_) return;
    switch (event.message) {
    case kInfoOK:
        StoreValues();
        break;
    case kInfoCancel:
        break;
    default:
        return; // applied on OK only
    }
    // Set before the close is posted, so that a second click or a later LetGo does not post
    // another one.
    closing_ = true;
    OSIPostCloseWindow(this);
}

// The pointers are cleared even when a close is already posted. With element_ null, Element()
// returns before it uses object_, so loading and storing then do nothing.
void BioSphereElementInfo::LetGo() {
    element_ = nullptr;
    object_ = nullptr;
    if (closing_) return;
    closing_ = true;
    OSIPostCloseWindow(this);
}
