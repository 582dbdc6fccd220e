/*
 * Lets the user change one recorded projection step in a window. The constructor reads the step
 * into the fields, turning fractions into percent, and fills the controls from them. Edits stay in
 * the controls until the button handler runs WriteStep, which collects them all, converts back and
 * has the step replaced in the task file. Closing the window refreshes the task palette.
 */
#include "tools/relief/ReliefworksMapOptions.h"

#include "app/desk/ErrorReport.h"
#include "app/infowin/InfoControls.h"
#include "app/tools/TaskPaletteServices.h"
#include "app/tools/TaskStepRewrite.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "ui/controls/OSIControl.h"

namespace {
// The index here is the projection number used by the menu, ProjectionOf and IdOf; name i of list
// 204 belongs to index i - 1.
constexpr OSIType kIds[3] = {"rwPL"_4cc, "rwCY"_4cc, "rwSP"_4cc};
constexpr uint32_t kChannelBits[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
constexpr int32_t kNames = 204;
} // namespace

int32_t ReliefworksMapOptions::ProjectionOf(OSIType id) {
    return id == kIds[1] ? 1 : id == kIds[2] ? 2 : 0;
}

OSIType ReliefworksMapOptions::IdOf(int32_t projection) {
    return projection == 1 ? kIds[1] : projection == 2 ? kIds[2] : kIds[0];
}

ReliefworksMapOptions* ReliefworksMapOptions::Create(const OSIFile* taskFile,
                                                     int32_t stepOffset) {
    return OSICreate<ReliefworksMapOptions>(taskFile, stepOffset);
}

ReliefworksMapOptions::ReliefworksMapOptions(const OSIFile* file, int32_t offset)
    : OSIWindow(kTemplate, kCloseBox), stepOffset(offset) {
    if (!file) throw 0;
    taskFile = *file;
    ReliefworksMapStep step;
    // The id read here is kept, since WriteStep hands it to the rewrite as the one expected at
    // this offset.
    if (OSIErr err = ReadTaskStepToEdit(taskFile, stepOffset, &stepId, step)) {
        ReportError(err);
        throw 0;
    }
    matrix = step.matrix;
    projection = ProjectionOf(stepId);
    amount = ReliefworksMap::Percent(step.x);
    channelMask = step.channelMask;
    brightness = step.brightness * 100.0f;
    contrast = step.contrast * 100.0f;
    // The projection menu lists the three tools by name.
    if (OSIControl* menu = GetControl(kProjectionItem)) {
        menu->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
        for (int16_t i = 1; i <= 3; ++i) {
            // The item text is a mark, the label and a closing "#".
            OSIString name, item("0^0#");
            name.GetIndString(kNames, i);
            item.ReplaceParam(0, name);
            menu->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &item);
        }
    }
    BeginDraw();
    InfoSetFloat(this, kAmountItem, amount);
    InfoSetInt(this, kProjectionItem, projection);
    for (int32_t k = 0; k < 4; ++k)
        InfoSetInt(this, kAlphaItem + k, (channelMask & kChannelBits[k]) != 0 ? 1 : 0);
    InfoSetFloat(this, kBrightnessItem, brightness);
    InfoSetFloat(this, kContrastItem, contrast);
    EndDraw();
    Show(true);
}

ReliefworksMapOptions::~ReliefworksMapOptions() {
    if (TaskPaletteServices* tasks = GetTaskPaletteServices()) tasks->Refresh();
}

OSIErr ReliefworksMapOptions::WriteStep() {
    amount = InfoFloat(this, kAmountItem);
    projection = InfoInt(this, kProjectionItem);
    // Boxes stand for whole bytes: a mask of 0x00010000 shows red as ticked and is written back as
    // 0x00FF0000.
    channelMask = 0;
    for (int32_t k = 0; k < 4; ++k)
        if (InfoInt(this, kAlphaItem + k) != 0) channelMask |= kChannelBits[k];
    brightness = InfoFloat(this, kBrightnessItem);
    contrast = InfoFloat(this, kContrastItem);
    ReliefworksMapStep step;
    step.matrix = matrix;
    // The inverse of Percent: 50 gives 0.75 and 140 gives 1.2, with no clamping.
    step.x = amount * 0.005f + 0.5f;
    step.channelMask = channelMask;
    step.brightness = brightness / 100.0f;
    step.contrast = contrast / 100.0f;
    const OSIType newId = IdOf(projection);
    return RewriteTaskStep(taskFile, stepOffset, stepId, ReliefworksMapStep::kPayloadSize,
                           [&](OSIFile& source, OSIFile& target) -> OSIErr {
        ReliefworksMapStep old; // what the edit replaces; its matrix stays
        // Reading the old payload also moves the source past it, so what is copied afterwards
        // starts at the next step.
        if (OSIErr err = old.ReadPayload(source)) return err;
        step.matrix = old.matrix;
        // The new id comes first, then the size and payload, the layout in which MouseUp records a
        // step.
        if (OSIErr err = target.WriteLong(int32_t(newId))) return err;
        if (OSIErr err = target.WriteLong(ReliefworksMapStep::kPayloadSize)) return err;
        return step.WritePayload(target);
    });
}

void ReliefworksMapOptions::ControlChanged(OSIEvent& event) {
    (void)StepEditorButton(*this, event.message, [this] { return WriteStep(); });
}
