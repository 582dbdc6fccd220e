#include "io/import/ImportPolygonDialog.h"

#include "geometry/outline/FlattenPresets.h"
#include "io/import/ImportOutlines.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIControlLayer.h"

ImportPolygonDialog* ImportPolygonDialog::Create() {
    return OSICreate<ImportPolygonDialog>();
}

ImportPolygonDialog::ImportPolygonDialog() : OSIWindow(kTemplate, kCloseBox) {
    InitControls();
    Show(true);
    Select();
}

int32_t ImportPolygonDialog::IntValue(int32_t id) const {
    int32_t v = 0;
    if (OSIControl* c = GetControl(id))
        OSIGetControlLayer().GetValue(c, kOSIValue, kOSIFormatInt, &v);
    return v;
}

float ImportPolygonDialog::FloatValue(int32_t id) const {
    float v = 0.0f;
    if (OSIControl* c = GetControl(id))
        OSIGetControlLayer().GetValue(c, kOSIValue, kOSIFormatFloat, &v);
    return v;
}

void ImportPolygonDialog::SetInt(int32_t id, int32_t value) {
    if (OSIControl* c = GetControl(id))
        OSIGetControlLayer().SetValue(c, kOSIValue, kOSIFormatInt, &value);
}

void ImportPolygonDialog::SetFloat(int32_t id, float value) {
    if (OSIControl* c = GetControl(id))
        OSIGetControlLayer().SetValue(c, kOSIValue, kOSIFormatFloat, &value);
}

void ImportPolygonDialog::GetColour(int32_t id, float* rgb) const {
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (OSIControl* c = GetControl(id))
        OSIGetControlLayer().GetValue(c, kOSIValueColor, kOSIFormatFloat, rgb);
}

void ImportPolygonDialog::SetColour(int32_t id, float r, float g, float b) {
    const float rgb[3] = {r, g, b};
    if (OSIControl* c = GetControl(id))
        OSIGetControlLayer().SetValue(c, kOSIValueColor, kOSIFormatFloat, rgb);
}

void ImportPolygonDialog::InitControls() {
    BeginDraw();
    ApplyPreset(2);
    SetInt(kFlattenPreset, 2);
    SetFloat(kBevelSize, 2.0f);
    SetFloat(kDepth, 50.0f);
    SetColour(kFaceColour, 1.0f, 0.0f, 0.0f);
    SetColour(kBevelColour, 1.0f, 1.0f, 0.0f);
    SetColour(kSideColour, 0.0f, 0.0f, 1.0f);
    SetInt(kBevelKind, 2);
    EndDraw();
}

void ImportPolygonDialog::ApplyPreset(int32_t n) {
    if (n < 0) n = 0;
    if (n >= kFlattenPresets) return;
    SetFloat(kFlattenAngle, kFlattenPresetAngle[n]);
    SetFloat(kFlattenTolerance, kFlattenPresetTolerance[n]);
}

void ImportPolygonDialog::MatchPreset() {
    SetInt(kFlattenPreset, MatchFlattenPreset(FloatValue(kFlattenAngle), FloatValue(kFlattenTolerance)));
}

void ImportPolygonDialog::StoreSettings() {
    ImportPolygonSettings& s = GetImportPolygonSettings();
    s.flattenAngle = double(FloatValue(kFlattenAngle)) * 3.14159 * (1.0 / 180.0);
    s.flattenTolerance = FloatValue(kFlattenTolerance);
    const double bevel = FloatValue(kBevelSize);
    s.bevelSize = bevel < 0.1 ? 0.0 : bevel;
    s.depth = FloatValue(kDepth);
    GetColour(kFaceColour, s.faceColour);
    GetColour(kBevelColour, s.bevelColour);
    GetColour(kSideColour, s.sideColour);
    s.dropHoles = IntValue(kDropHoles) ? 1 : 0;
    s.bevelKind = IntValue(kBevelKind);
}

void ImportPolygonDialog::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kConfirm:
        StoreSettings();
        OSIPostCloseWindow(this);
        break;
    case kFlattenAngle:
    case kFlattenTolerance:
        BeginDraw();
        MatchPreset();
        EndDraw();
        break;
    case kFlattenPreset:
        BeginDraw();
        ApplyPreset(IntValue(kFlattenPreset));
        EndDraw();
        break;
    default:
        break;
    }
}
