/*
 * Edits the amount of one recorded step in the units the user sees. The constructor reads the step
 * and shows its amount through the scale, Changed follows the field, and WriteStep converts back
 * and rewrites the payload. The scale's two functions have to be inverses, or saving an unedited
 * amount would alter it.
 */
#include "tools/fx/FXStepEdit.h"

#include "app/infowin/InfoControls.h"
#include "platform/types/OSICreate.h"
#include "tools/fx/FXParam.h"
#include "tools/fx/FXParam0.h"
#include "tools/fx/FXStep.h"

FXStepEdit::FXStepEdit(uint16_t templateId, Scale scale, const OSIFile* file, int32_t offset,
                       const OSIString& title)
    : FXOptionsWindow(templateId, file, offset), scale_(scale) {
    if (!file) throw 0;
    FXStep step;
    // A step that cannot be read throws here, before the window is filled or shown.
    ReadStep(step);
    matrix = step.matrix;
    amount = scale_.shown(step.amount);
    BeginDraw();
    InfoSetFloat(this, kAmountItem, amount);
    EndDraw();
    SetTitle(title);
    Show(true);
}

OSIErr FXStepEdit::WriteStep() {
    FXStep step;
    step.matrix = matrix;
    step.amount = scale_.stored(amount);
    return RewriteStep([&](OSIFile& source, OSIFile& target) -> OSIErr {
        // Reading the old payload moves the source past its 68 bytes; the frame written is the one
        // kept since the constructor.
        FXStep old; // what the edit replaces
        if (OSIErr err = old.ReadPayload(source)) return err;
        return step.WritePayload(target);
    });
}

void FXStepEdit::Changed(int32_t id) {
    if (id == kAmountItem) amount = InfoFloat(this, kAmountItem);
}

// Inverse of FXParam::Percent: 50 gives 0.75, 0 gives the neutral 0.5 and -100 gives 0.
float FXParamEdit::Stored(float percent) {
    return float(double(percent) * 0.005 + 0.5);
}

FXParamEdit* FXParamEdit::Create(const OSIFile* taskFile, int32_t stepOffset,
                                 const OSIString& title) {
    return OSICreate<FXParamEdit>(taskFile, stepOffset, title);
}

FXParamEdit::FXParamEdit(const OSIFile* taskFile, int32_t stepOffset, const OSIString& title)
    : FXStepEdit(kTemplate, {&FXParam::Percent, &FXParamEdit::Stored}, taskFile, stepOffset,
                 title) {}

// This scale has no centre offset: 50 gives 0.5 and 0 gives 0.
float FXParam0Edit::Stored(float percent) {
    return percent / 100.0f;
}

FXParam0Edit* FXParam0Edit::Create(const OSIFile* taskFile, int32_t stepOffset,
                                   const OSIString& title) {
    return OSICreate<FXParam0Edit>(taskFile, stepOffset, title);
}

FXParam0Edit::FXParam0Edit(const OSIFile* taskFile, int32_t stepOffset, const OSIString& title)
    : FXStepEdit(kTemplate, {&FXParam0::Percent, &FXParam0Edit::Stored}, taskFile, stepOffset,
                 title) {}
