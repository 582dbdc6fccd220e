/*
 * Edits one recorded morph step of a task file in a window. The constructor reads the step and
 * fills the controls in percent, keeping the file, offset and step id for later. A control event
 * passes WriteStep to StepEditorButton, and WriteStep replaces the step at that offset. Destroying
 * the window refreshes the task palette.
 */
#include "tools/morph/MorphMorphOptions.h"

#include "app/desk/ErrorReport.h"
#include "app/infowin/InfoControls.h"
#include "app/tools/TaskPaletteServices.h"
#include "app/tools/TaskStepRewrite.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "tools/morph/MorphMorph.h"

MorphMorphOptions* MorphMorphOptions::Create(const OSIFile* taskFile, int32_t stepOffset) {
    return OSICreate<MorphMorphOptions>(taskFile, stepOffset);
}

MorphMorphOptions::MorphMorphOptions(const OSIFile* file, int32_t offset)
    : OSIWindow(kTemplate, kCloseBox), stepOffset(offset) {
    // A throw from the constructor also keeps the destructor, and with it the palette refresh,
    // from running.
    if (!file) throw 0;
    taskFile = *file;
    MorphMorphStep step;
    if (OSIErr err = ReadTaskStepToEdit(taskFile, stepOffset, &stepId, step)) {
        ReportError(err);
        throw 0;
    }
    enableBits = step.enableBits;
    mix = step.mix * 100.0f;
    amount = step.amount * 100.0f;
    BeginDraw();
    InfoSetFloat(this, kMixItem, mix);
    InfoSetFloat(this, kAmountItem, amount);
    InfoSetInt(this, kTargetAItem, (enableBits & 1u) ? 1 : 0);
    InfoSetInt(this, kTargetBItem, (enableBits & 2u) ? 1 : 0);
    EndDraw();
    Show(true);
}

MorphMorphOptions::~MorphMorphOptions() {
    if (TaskPaletteServices* tasks = GetTaskPaletteServices()) tasks->Refresh();
}

OSIErr MorphMorphOptions::WriteStep() {
    // The bits are rebuilt from the two check items alone, so any higher bits the step held are
    // dropped.
    enableBits = 0;
    mix = InfoFloat(this, kMixItem);
    amount = InfoFloat(this, kAmountItem);
    if (InfoInt(this, kTargetAItem) != 0) enableBits |= 1u;
    if (InfoInt(this, kTargetBItem) != 0) enableBits |= 2u;
    return RewriteTaskStep(taskFile, stepOffset, stepId, MorphMorphStep::kPayloadSize,
                           [&](OSIFile& source, OSIFile& target) -> OSIErr {
        MorphMorphStep step; // what the edit replaces; its matrix stays
        // The old payload must be read first, since the matrix has no control and would otherwise
        // be written back as zeros.
        if (OSIErr err = step.ReadPayload(source)) return err;
        step.enableBits = enableBits;
        step.mix = mix / 100.0f;
        step.amount = amount / 100.0f;
        if (OSIErr err = target.WriteLong(int32_t(stepId))) return err;
        if (OSIErr err = target.WriteLong(MorphMorphStep::kPayloadSize)) return err;
        return step.WritePayload(target);
    });
}

void MorphMorphOptions::ControlChanged(OSIEvent& event) {
    (void)StepEditorButton(*this, event.message, [this] { return WriteStep(); });
}
