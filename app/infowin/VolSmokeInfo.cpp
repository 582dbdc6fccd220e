// The smoke volume's properties window.
#include "app/infowin/InfoWindows.h"
#include "platform/events/OSIEvent.h"
#include "scene/document/Undo.h"
#include "scene/volume/VolSmoke.h"

namespace {
// Carries a smoke volume's values between the object and the window's numbered controls. The
// constructor fills all the pages before the window is shown, and StorePages writes the name, the
// parameters and the smoke controls back. The records listed here are what UndoRecords hands to
// the base class for that edit.
constexpr ObjectInfo::UndoSpec kSmokeRecords[] = {
    {kUndoChange, 0xA004}, {kUndoChangeKey, 0x8}, {kUndoChangeKey, 0x4}};
} // namespace

VolSmokeInfo::VolSmokeInfo(Object* smoke) : ObjectInfo(smoke, kTemplate) {
    LoadName();
    LoadSmokeParameters();
    LoadSmokeControls();
    LoadStatistics();
    Show(true);
}

void VolSmokeInfo::LoadSmokeControls() {
    auto* s = static_cast<VolSmoke*>(EditedObject());
    BeginDraw();
    SetInt(200, s->DiameterSteps());
    SetFloat(201, s->jitter);
    SetInt(211, (s->flags & kObjectReceivesShadows) ? 1 : 0);
    SetColour(300, s->smokeColour);
    // Density, frequency and contrast are edited as percentages: 0.25 appears as 25, and
    // StoreSmokeControls multiplies by 0.01 to return it.
    SetFloat(301, float(double(s->density) * 100.0));
    SetFloat(302, float(double(s->frequency) * 100.0));
    SetFloat(303, float(double(s->contrast) * 100.0));
    EndDraw();
}

void VolSmokeInfo::StoreSmokeControls() {
    auto* s = static_cast<VolSmoke*>(EditedObject());
    s->SetDiameterSteps(IntValue(200)); // kept within the march's limits
    s->jitter = FloatValue(201);
    // Cleared first, so that a control reading 0 leaves the bit off; the object's other flags are
    // kept.
    s->flags &= ~kObjectReceivesShadows;
    if (IntValue(211)) s->flags |= kObjectReceivesShadows;
    GetColour(300, s->smokeColour);
    s->density = float(double(FloatValue(301)) * 0.01);
    s->frequency = float(double(FloatValue(302)) * 0.01);
    s->contrast = float(double(FloatValue(303)) * 0.01);
}

void VolSmokeInfo::ControlChanged(OSIEvent& event) {
    const int32_t id = event.message;
    HandleControl(event, (id >= 100 && id <= 102) || id == 110);
}

void VolSmokeInfo::StorePages() {
    StoreName();
    StoreSmokeParameters();
    StoreSmokeControls();
}

std::span<const ObjectInfo::UndoSpec> VolSmokeInfo::UndoRecords() const {
    return kSmokeRecords;
}
