// The morph-targets palette: the mesh menus of the two slots, the enable switches, the target
// selection, the precision and the thumbnails.
#include "palettes/morph/MorphTargetsPalette.h"

#include <memory>

#include "app/desk/ErrorReport.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "platform/events/OSIEvent.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSIStringList.h"
#include "geometry/morph/MorphTarget.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlValues.h"
#include "ui/popups/OSIPopUpMenu.h"
#include "platform/windows/OSIControlLayerValues.h"

namespace {

// Keeps two owned morph targets and the state that says how tools may use them. ControlChanged
// sends thumbnail presses to ChooseTarget, which replaces or removes a slot's target, and reads
// the other items into the matching fields before the views are redrawn. GridSize turns the
// precision index into the size used both for a new target and when SetPrecision re-samples the
// existing ones. Tools fetch their targets through GetActiveTarget and GetTarget, which look at
// the selection and the enable bits separately.
MorphTargetsPalette* gMorphTargetsPalette = nullptr;

constexpr OSIType kMeshType = "MESH"_4cc;
constexpr int32_t kGridSizes[5] = {20, 50, 80, 120, 200};

class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new MorphTargetsPalette(); }
};

void RedrawViews() {
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

} // namespace

void RegisterMorphTargetsPalette() {
    // The registry is handed only an address, so the maker has to outlive this call; being static,
    // it does.
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kMorphTargets, &maker);
}

MorphTargetsPalette* MorphTargetsPalette::Get() {
    return gMorphTargetsPalette;
}

int32_t MorphTargetsPalette::GridSize(int32_t index) {
    // Index 4 gives 200, while -1 and 5 both give 80, the same as index 2, so no index reads
    // outside the table.
    return index >= 0 && index < 5 ? kGridSizes[index] : 80;
}

MorphTargetsPalette::MorphTargetsPalette() : BasePalette(kTemplate, 0) {
    type = kType;
    gMorphTargetsPalette = this;
    PlaceDefault();
    BeginDraw();
    selection = OSIControlIntValue(this, kSelection);
    ReadEnableBits();
    // Whatever the template holds, the palette starts at index 2 and shows it.
    precision = -1;
    (void)SetPrecision(2);
    EndDraw();
}

MorphTargetsPalette::~MorphTargetsPalette() {
    delete targetA;
    targetA = nullptr;
    delete targetB;
    targetB = nullptr;
    // A palette made later has already put itself here, and its pointer must survive the end of
    // this one.
    if (gMorphTargetsPalette == this) gMorphTargetsPalette = nullptr;
}

void MorphTargetsPalette::PlaceDefault() {
    PlaceBottomRight();
}

void MorphTargetsPalette::ReadEnableBits() {
    // Both switches are read again each time: A is bit 0 and B bit 1, so B alone gives 2 and both
    // give 3. GetTarget tests the same bits.
    enableBits = 0;
    if (OSIControlIntValue(this, kEnableA) != 0) enableBits |= 1;
    if (OSIControlIntValue(this, kEnableB) != 0) enableBits |= 2;
}

void MorphTargetsPalette::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kThumbnailA:
    case kThumbnailB:
        // The thumbnail items are numbered 0 and 1, so the message is also the slot number.
        // ChooseTarget redraws the views itself, and only when the slot has changed.
        ChooseTarget(event.message);
        return;
    case kEnableA:
    case kEnableB:
        ReadEnableBits();
        break;
    case kSelection:
        selection = OSIControlIntValue(this, kSelection);
        break;
    case kPrecision:
        (void)SetPrecision(OSIControlIntValue(this, kPrecision));
        break;
    default:
        return;
    }
    RedrawViews();
}

void MorphTargetsPalette::ChooseTarget(int32_t slot) {
    if (slot != 0 && slot != 1) return;
    const int32_t n = GridSize(precision);
    const OSIRect item = ItemRect(slot);
    OSIPoint place;
    place.Set(item.left, item.top);
    LocalToGlobal(place);
    std::unique_ptr<OSIStringList> list(OSIStringList::Create(0));
    if (!list) return;
    list->Append(OSIString("0Remove#"));
    list->Append(OSIString("---"));
    ListObjectNamesOfType(list.get(), kMeshType);
    const int32_t choice = OSIPopUpMenu::Run(place, list.get(), 0);
    if (choice < 0) return;
    // A reference to the member itself, so the deletes and assignments below act on targetA or
    // targetB.
    MorphTarget*& target = Slot(slot);
    if (choice == 0) {
        delete target;
        target = nullptr;
        InvalRect(&item);
        RedrawViews();
        return;
    }
    // The menu's meshes are those of the flat list, in its order, after Remove.
    Object* mesh = FindObjectOfType(kMeshType, list.release(), choice - 1);
    if (!mesh) return;
    MorphTarget* made = MorphTarget::Create(mesh, n);
    if (!made) return; // the slot keeps what it had, without a message
    // The old target is freed only once the new one exists. Pointers taken earlier from
    // GetActiveTarget or GetTarget are dead after this.
    delete target;
    target = made;
    InvalRect(&item);
    RedrawViews();
}

OSIErr MorphTargetsPalette::SetPrecision(int32_t index) {
    // Choosing the same index again costs no re-sampling. The constructor stores -1 beforehand
    // because its call with 2 would otherwise stop here, 2 being the field's initial value.
    if (index == precision) return kOSINoErr;
    precision = index;
    if (OSIControl* c = GetControl(kPrecision))
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &index);
    const int32_t n = GridSize(index);
    // Each target is sampled and reported by itself, so a failure on A does not keep B from the
    // new size.
    for (MorphTarget* target : {targetA, targetB})
        if (target) ReportError(target->SampleRadii(n));
    return kOSINoErr;
}

MorphTarget* MorphTargetsPalette::GetActiveTarget() const {
    return selection != 0 ? targetB : targetA;
}

MorphTarget* MorphTargetsPalette::GetTarget(int32_t index) const {
    // With enable bits of 2, index 0 gives null and index 1 gives targetB. An enabled but empty
    // slot is null as well, so testing the pointer is enough.
    if (index == 0) return enableBits & 1 ? targetA : nullptr;
    if (index == 1) return enableBits & 2 ? targetB : nullptr;
    return nullptr;
}

void MorphTargetsPalette::SaveSelection() {
    savedSelection = selection;
    savedEnableBits = enableBits;
}

// The items may show other values after this. A later press of either enable switch reads both
// items again and so replaces the restored bits.
void MorphTargetsPalette::RestoreSelection() {
    selection = savedSelection;
    enableBits = savedEnableBits;
}

void MorphTargetsPalette::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    const OSIRect whole{0, 0, int16_t(MorphTarget::kThumbnailSize),
                        int16_t(MorphTarget::kThumbnailSize)};
    for (int32_t slot : {0, 1}) {
        const OSIRect item = ItemRect(slot);
        if (const MorphTarget* target = Slot(slot)) {
            DrawImage(target->thumbnail, whole, item);
        } else {
            OSIColor grey;
            grey.Set(180, 180, 180);
            SetForeColor(grey);
            PaintRect(item);
        }
    }
}
