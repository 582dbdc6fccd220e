/*
 * Fills the window with its opening values, keeps the flatten pop-up and its two numbers in step,
 * and copies the controls into the shared polygon import settings on confirmation. ControlChanged
 * steers this: an edited number lets MatchPreset choose the pop-up item, a chosen item lets
 * ApplyPreset write both numbers, and the confirming button runs StoreSettings before the window
 * is asked to close.
 */
#include "io/import/ImportPolygonDialog.h"

#include "geometry/outline/FlattenPresets.h"
#include "io/import/ImportOutlines.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIControlLayer.h"
#include "platform/windows/OSIControlLayerValues.h"

ImportPolygonDialog* ImportPolygonDialog::Create() {
    return OSICreate<ImportPolygonDialog>();
}

ImportPolygonDialog::ImportPolygonDialog() : OSIWindow(kTemplate, kCloseBox) {
    InitControls();
    Show(true);
    Select();
}

void ImportPolygonDialog::InitControls() {
    BeginDraw();
    // The opening values here repeat those of DefaultImportPolygonSettings. Change both together,
    // or a first import whose dialog is dismissed would use other values than the ones it showed.
    ApplyPreset(2);
    OSISetControlIntValue(this, kFlattenPreset, 2);
    OSISetControlFloatValue(this, kBevelSize, 2.0f);
    OSISetControlFloatValue(this, kDepth, 50.0f);
    OSISetControlColourValue(this, kFaceColour, 1.0f, 0.0f, 0.0f);
    OSISetControlColourValue(this, kBevelColour, 1.0f, 1.0f, 0.0f);
    OSISetControlColourValue(this, kSideColour, 0.0f, 0.0f, 1.0f);
    OSISetControlIntValue(this, kBevelKind, 2);
    EndDraw();
}

void ImportPolygonDialog::ApplyPreset(int32_t n) {
    if (n < 0) n = 0;
    // An item past the table has no numbers of its own, so the typed angle and tolerance stay.
    if (n >= kFlattenPresets) return;
    OSISetControlFloatValue(this, kFlattenAngle, kFlattenPresetAngle[n]);
    OSISetControlFloatValue(this, kFlattenTolerance, kFlattenPresetTolerance[n]);
}

void ImportPolygonDialog::MatchPreset() {
    OSISetControlIntValue(this, kFlattenPreset,
                          MatchFlattenPreset(OSIControlFloatValue(this, kFlattenAngle),
                                             OSIControlFloatValue(this, kFlattenTolerance)));
}

void ImportPolygonDialog::StoreSettings() {
    ImportPolygonSettings& s = GetImportPolygonSettings();
    // The control holds degrees: 90 is stored as about 1.5708.
    s.flattenAngle = double(OSIControlFloatValue(this, kFlattenAngle)) * 3.14159 * (1.0 / 180.0);
    s.flattenTolerance = OSIControlFloatValue(this, kFlattenTolerance);
    const double bevel = OSIControlFloatValue(this, kBevelSize);
    // Any size under 0.1, negative ones included, means no bevel: 0.05 is stored as 0.
    s.bevelSize = bevel < 0.1 ? 0.0 : bevel;
    s.depth = OSIControlFloatValue(this, kDepth);
    OSIControlColourValue(this, kFaceColour, s.faceColour);
    OSIControlColourValue(this, kBevelColour, s.bevelColour);
    OSIControlColourValue(this, kSideColour, s.sideColour);
    // Reduced to exactly 0 or 1 because BuildOutlineExtrusion subtracts it from 1.
    s.dropHoles = OSIControlIntValue(this, kDropHoles) ? 1 : 0;
    s.bevelKind = OSIControlIntValue(this, kBevelKind);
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
        ApplyPreset(OSIControlIntValue(this, kFlattenPreset));
        EndDraw();
        break;
    default:
        break;
    }
}
