// ImportPolygonDialog: the extrusion settings of imported outlines (window template 101), shown
// modally once per import before the first outline is built. It opens with the same values each
// time; only its confirming button stores them into the polygon import settings.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"

class ImportPolygonDialog : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 101;
    // Control ids of the template.
    enum : int32_t {
        kConfirm = 0,
        kDropHoles = 300,
        kBevelKind = 400,
        kBevelSize = 500,
        kDepth = 501,
        kFaceColour = 700,
        kBevelColour = 701,
        kSideColour = 702,
        kFlattenAngle = 800,
        kFlattenTolerance = 801,
        kFlattenPreset = 802,
    };

    // Null when it cannot be made.
    static ImportPolygonDialog* Create();
    ImportPolygonDialog(); // throws when the template cannot be built

    void ControlChanged(OSIEvent& event) override;

    // Below 0 is taken as 0; above 4 does nothing.
    void ApplyPreset(int32_t n);
    // Pop-up 802 to the preset of controls 800 and 801, or to its item for none.
    void MatchPreset();

private:
    void InitControls();
    void StoreSettings();
};
