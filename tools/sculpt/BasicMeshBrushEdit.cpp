// The brush step editor's window: building it from the step, the item handlers and drawing.
// Reading and rewriting the step are in BasicMeshBrushEditFile.cpp.
#include "tools/sculpt/BasicMeshBrushEdit.h"

#include "app/desk/ErrorReport.h"
#include "app/infowin/InfoControls.h"
#include "app/tools/TaskPaletteServices.h"
#include "app/tools/TaskStepRewrite.h"
#include "palettes/brush/Brush.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "platform/types/OSIFloatColor.h"
#include "ui/controls/OSIControl.h"

namespace {

constexpr OSIType kToolTable[BasicMeshBrushEdit::kToolCount] = {
    "toBR"_4cc, "toCY"_4cc, "toSP"_4cc, "toNO"_4cc, "toSM"_4cc, "toSG"_4cc, "toPI"_4cc,
    "rwFS"_4cc, "moFS"_4cc, "paPA"_4cc, "paER"_4cc, "paSM"_4cc, "mpLQ"_4cc,
};

// Bits of the channel mask by item, 600 (alpha) to 603 (blue).
constexpr uint32_t kChannelBits[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};

// The four characters of an id as a menu item (mark, label, "#").
OSIString IdItem(OSIType id) {
    char text[7] = {'0', 0, 0, 0, 0, '#', 0};
    for (int i = 0; i < 4; ++i) {
        const char c = char((id >> (24 - 8 * i)) & 0xFF);
        text[1 + i] = c >= 32 && c < 127 && c != '#' ? c : '?';
    }
    return OSIString(text);
}

} // namespace

OSIType BasicMeshBrushEdit::ToolAt(int32_t index) {
    return index >= 0 && index < kToolCount ? kToolTable[index] : 0;
}

int32_t BasicMeshBrushEdit::ToolIndex(OSIType id) {
    for (int32_t i = 0; i < kToolCount; ++i)
        if (kToolTable[i] == id) return i;
    return kToolCount;
}

BasicMeshBrushEdit* BasicMeshBrushEdit::Create(const OSIFile* taskFile, int32_t stepOffset) {
    return OSICreate<BasicMeshBrushEdit>(taskFile, stepOffset);
}

BasicMeshBrushEdit::BasicMeshBrushEdit(const OSIFile* file, int32_t offset)
    : OSIWindow(kTemplate, kCloseBox), stepOffset(offset) {
    // The profile is edited in a brush of this editor's own, outside the brush list.
    brush_.reset(Brush::Create());
    if (!brush_ || !file) throw 0;
    brush_->Unlink();
    taskFile = *file;
    if (OSIErr err = ReadStep()) {
        ReportError(err);
        throw 0;
    }
    BeginDraw();
    if (tool == kToolCount) {
        // An id the table lacks is shown as itself, after the table's tools.
        if (OSIControl* c = GetControl(kToolItem)) {
            const OSIString item = IdItem(stepTool);
            c->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &item);
        }
    }
    InfoSetInt(this, kToolItem, tool);
    InfoSetInt(this, kDepthModeItem, depthMode);
    InfoSetInt(this, kSymmetryItem, symmetry);
    InfoSetFloat(this, kSpacingItem, spacing * 100.0f);
    ShowColour();
    // The overrides start as the template sets them up, not from the file.
    for (int32_t id : {kStrengthOnItem, kStrengthItem, kSizeOnItem, kSizeItem})
        ReadItem(id);
    for (int32_t i = 0; i < 4; ++i)
        InfoSetInt(this, kAlphaOnItem + i, (channelMask & kChannelBits[i]) ? 1 : 0);
    InfoSetFloat(this, kBrightnessItem, brightness);
    InfoSetFloat(this, kContrastItem, contrast);
    InfoSetInt(this, kTargetItem, targetSelection != 0 ? 1 : 0);
    EndDraw();
    Show(true);
}

BasicMeshBrushEdit::~BasicMeshBrushEdit() {
    // The brush goes after this, closing any profile editor on it.
    if (TaskPaletteServices* tasks = GetTaskPaletteServices()) tasks->Refresh();
}

// Each item reads back into its own field only: the number fields show three decimals, so a
// value read back from an item the user did not touch could come back changed.
void BasicMeshBrushEdit::ReadItem(int32_t id) {
    switch (id) {
    case kToolItem: {
        // An index outside the table keeps the step's own id.
        const int32_t index = InfoInt(this, kToolItem);
        tool = index >= 0 && index < kToolCount ? index : kToolCount;
        break;
    }
    case kDepthModeItem:
        depthMode = InfoInt(this, id);
        break;
    case kSymmetryItem:
        symmetry = InfoInt(this, id);
        break;
    case kSpacingItem:
        spacing = InfoFloat(this, id) * 0.01f;
        break;
    case kRedItem:
        red = InfoFloat(this, id) * 0.01f;
        break;
    case kGreenItem:
        green = InfoFloat(this, id) * 0.01f;
        break;
    case kBlueItem:
        blue = InfoFloat(this, id) * 0.01f;
        break;
    case kStrengthOnItem:
        strengthOverride = InfoInt(this, id);
        break;
    case kStrengthItem:
        overrideStrength = InfoFloat(this, id) / 100.0f;
        break;
    case kSizeOnItem:
        sizeOverride = InfoInt(this, id);
        break;
    case kSizeItem:
        overrideSize = InfoFloat(this, id) * 2.0f;
        break;
    case kBrightnessItem:
        brightness = InfoFloat(this, id);
        break;
    case kContrastItem:
        contrast = InfoFloat(this, id);
        break;
    case kTargetItem:
        targetSelection = InfoInt(this, id);
        break;
    default:
        if (id >= kAlphaOnItem && id < kAlphaOnItem + 4) {
            const uint32_t bits = kChannelBits[id - kAlphaOnItem];
            channelMask = InfoInt(this, id) != 0 ? channelMask | bits : channelMask & ~bits;
        }
        break;
    }
}

void BasicMeshBrushEdit::ShowColour() {
    InfoSetFloat(this, kRedItem, red * 100.0f);
    InfoSetFloat(this, kGreenItem, green * 100.0f);
    InfoSetFloat(this, kBlueItem, blue * 100.0f);
}

void BasicMeshBrushEdit::PaintSwatch() {
    OSIControl* swatch = GetControl(kSwatchItem);
    if (!swatch) return;
    OSIRect r;
    swatch->GetRect(&r);
    SetForeColorFloat(red, green, blue);
    PaintRect(r);
}

void BasicMeshBrushEdit::ControlChanged(OSIEvent& event) {
    if (StepEditorButton(*this, event.message, [this] { return WriteStep(); })) return;
    switch (event.message) {
    case kProfileItem:
        brush_->OpenInfoWindow();
        break;
    case kRedItem:
    case kGreenItem:
    case kBlueItem:
        ReadItem(event.message);
        PaintSwatch();
        break;
    case kColourDialogItem: {
        OSIFloatColor c{red, green, blue};
        if (c.PickWithSystemDialog()) {
            red = c.r;
            green = c.g;
            blue = c.b;
        }
        ShowColour();
        PaintSwatch();
        break;
    }
    default:
        ReadItem(event.message);
        break;
    }
}

void BasicMeshBrushEdit::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    PaintSwatch();
}
