// The wax palette: placement, the starting values shown in the items, and the item handler.
#include "palettes/wax/WaxPalette.h"

#include "platform/events/OSIEvent.h"
#include "ui/controls/OSIControl.h"

namespace {

// Points to the palette made last without owning it; null before the first is made and once that
// one is destroyed.
WaxPalette* gWaxPalette = nullptr;

class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new WaxPalette(); }
};

} // namespace

WaxPalette* WaxPalette::Get() {
    return gWaxPalette;
}

void RegisterWaxPalette() {
    // Static, so the address handed over stays valid after this function returns.
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kWax, &maker);
}

WaxPalette::WaxPalette() : BasePalette(kTemplate, 0) {
    type = kType;
    gWaxPalette = this;
    PlaceDefault();
    strength = kStartStrength;
    size = kStartSize;
    keepDepth = 0;
    BeginDraw();
    // The fields hold fractions and the items show percentages, so 0.7 is shown as 70 and 0.25 as
    // 25; percents[i] belongs to items[i].
    const float percents[2] = {strength * 100.0f, size * 100.0f};
    const int32_t items[2] = {kStrengthItem, kSizeItem};
    for (int i = 0; i < 2; ++i)
        if (OSIControl* c = GetControl(items[i]))
            c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &percents[i]);
    if (OSIControl* c = GetControl(kKeepDepthItem))
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &keepDepth);
    EndDraw();
}

WaxPalette::~WaxPalette() {
    // Only the palette the pointer names clears it, so an older one destroyed late does not hide
    // its successor.
    if (gWaxPalette == this) gWaxPalette = nullptr;
}

void WaxPalette::PlaceDefault() {
    PlaceTopRight();
}

void WaxPalette::ControlChanged(OSIEvent& event) {
    OSIControl* control = GetControl(event.message);
    if (!control) return;
    switch (event.message) {
    case kStrengthItem:
        control->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &strength);
        // Back from the item's percentage to the fraction the field holds: 45 becomes 0.45.
        strength /= 100.0f;
        break;
    case kSizeItem:
        control->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &size);
        size /= 100.0f;
        break;
    case kKeepDepthItem:
        control->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &keepDepth);
        break;
    default:
        break;
    }
}
