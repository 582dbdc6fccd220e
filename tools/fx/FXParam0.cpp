/*
 * Sends its steps through the same templates as FXParam but with its own Percent, so an amount of
 * 0.25 shows as 25 where FXParam would show -50.
 */
#include "tools/fx/FXParam0.h"

#include "tools/fx/FXStep.h"
#include "tools/fx/FXStepEdit.h"

int32_t FXParam0::MouseUp(ToolContext* context) {
    return FXCommitStep(*this, context);
}

float FXParam0::Percent(float amount) {
    return amount * 100.0f;
}

void FXParam0::StatusText(ToolContext* context, OSIString& text) {
    text.SetFloat(Percent(context->currentUnit.x), 3);
}

OSIErr FXParam0::ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) {
    return FXReplayStep(*this, stream, size, context);
}

OSIErr FXParam0::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    OSIString title;
    (void)FXParam0Edit::Create(taskFile, stepOffset, CopyName(title));
    return kOSINoErr;
}

OSIErr FXParam0::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    // Handing over Percent keeps the step text on the status text's scale.
    return FXDescribeStep(*this, stream, text, &FXParam0::Percent);
}
