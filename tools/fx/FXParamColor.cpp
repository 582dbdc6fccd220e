/*
 * Turns a colour stroke into a step and back. MouseUp stores the painted colours and records the
 * frame, amount and colour in the order in which FXColorStep reads them; ReplayStep loads them
 * into the context and the tool and runs the stroke, in which Paint blends towards patternColor.
 * FXParamColorEdit works on the tool's colour or on a step in the task file: it holds the colour
 * as floats and the amount as a percentage, and converts them back only when they are applied or
 * written.
 */
#include "tools/fx/FXParamColor.h"

#include <cmath>

#include "app/infowin/InfoControls.h"
#include "app/tools/TaskRecording.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/fx/FXListPalette.h"
#include "platform/app/OSIMain.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "platform/types/OSIFloatColor.h"
#include "scene/display/PackedColour.h"
#include "scene/document/Undo.h"
#include "tools/fx/FXParam0.h"
#include "tools/fx/FXStep.h"
#include "tools/fx/FXStepEdit.h"
#include "ui/controls/OSIControl.h"

OSIErr FXColorStep::ReadPayload(OSIFile& f) {
    // Must match the order in MouseUp and Write: 16 values of 4 bytes, the amount and the colour
    // make 64 + 4 + 4 = 72, the kPayloadSize.
    if (OSIErr err = f.ReadLongs(matrix.m, 16)) return err;
    if (OSIErr err = f.ReadLong(&amount)) return err;
    return f.ReadLong(&colour);
}

bool FXColorStep::IsUsable() const {
    return FXFrameUsable(matrix, {amount});
}

OSIErr FXColorStep::Write(OSIFile& f) const {
    if (OSIErr err = f.WriteLongs(matrix.m, 16)) return err;
    if (OSIErr err = f.WriteFloat(amount)) return err;
    return f.WriteLong(int32_t(colour));
}

FXParamColor::FXParamColor() = default;

bool FXParamColor::CanPaint(const ToolContext* c) {
    // The inverse itself is dropped; only whether the frame has one counts.
    OSIMatrix inverse;
    return c->object && FXFrameInverse(c->viewRotation, &inverse);
}

int32_t FXParamColor::OpenOptions() {
    OSIString title;
    if (!OSICreate<FXParamColorEdit>(this, nullptr, 0, CopyName(title))) OSIBeep();
    return 0;
}

int32_t FXParamColor::MouseUp(ToolContext* c) {
    (void)StoreVertexColoursInKeyFrame(c->object); // it beeps itself without a key
    // Id and size come first, then the payload. The amount is recorded as the raw horizontal
    // place, not as the percentage shown.
    RecordLong(int32_t(id));
    RecordLong(kPayloadSize);
    RecordValues(c->viewRotation.m, 16);
    RecordFloat(c->currentUnit.x);
    RecordLong(int32_t(patternColor));
    return kToolRedrawOthers | kToolRedrawFull;
}

void FXParamColor::StatusText(ToolContext* c, OSIString& text) {
    text.SetFloat(FXParam0::Percent(c->currentUnit.x), 3);
}

OSIErr FXParamColor::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXColorStep step;
    // Reading comes before any change, so the early return has nothing to put back.
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    ColorPalette* palette = ColorPalette::Get();
    if (palette) palette->SaveColor();
    // Paint takes its target from patternColor, so the tool's own colour waits here during the
    // stroke. The context's frame and amount are not put back here.
    savedColor = patternColor;
    c->viewRotation = step.matrix;
    c->currentUnit.x = step.amount;
    patternColor = step.colour;
    FXRunStroke(*this, c);
    patternColor = savedColor;
    if (palette) palette->RestoreColor();
    return kOSINoErr;
}

OSIErr FXParamColor::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    OSIString title;
    (void)OSICreate<FXParamColorEdit>(nullptr, taskFile, stepOffset, CopyName(title));
    return kOSINoErr;
}

OSIErr FXParamColor::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    // Passes over the frame, 16 values of 4 bytes, because the text needs only the amount.
    if (OSIErr err = stream->Seek(1, 64)) return err;
    float amount = 0.0f;
    uint32_t colour = 0;
    if (OSIErr err = stream->ReadLong(&amount)) return err;
    // The colour is not shown, but reading it makes a step cut short answer an error and takes the
    // stream past the payload.
    if (OSIErr err = stream->ReadLong(&colour)) return err;
    OSIString name, percent;
    CopyName(name);
    percent.SetFloat(FXParam0::Percent(amount), 3);
    text = OSIString("^0   ^1");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, percent);
    return kOSINoErr;
}

// The owner decides the mode: with a tool the base gets no file and offset 0, even if the caller
// passed others.
FXParamColorEdit::FXParamColorEdit(FXParamColor* owner, const OSIFile* taskFile,
                                   int32_t stepOffset, const OSIString& title)
    : FXOptionsWindow(kTemplate, owner ? nullptr : taskFile, owner ? 0 : stepOffset),
      tool(owner) {
    uint32_t word = 0;
    if (tool) {
        // The amount comes from the drag: its field and label out of sight.
        OSIPoint away;
        away.Set(-200, -200);
        for (int32_t id : {int32_t(kAmountItem), int32_t(kAmountLabelItem)})
            if (OSIControl* control = GetControl(id)) control->MoveTo(&away);
        word = tool->patternColor;
        amount = 0.0f;
    } else {
        // With neither a tool nor a file there is nothing to edit.
        if (!taskFile) throw 0;
        FXColorStep step;
        ReadStep(step);
        matrix = step.matrix;
        amount = step.amount;
        word = step.colour;
    }
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the cast to a byte drops the
    // bits above.
    color[0] = OSIByteToFloat(uint8_t(word >> 16));
    color[1] = OSIByteToFloat(uint8_t(word >> 8));
    color[2] = OSIByteToFloat(uint8_t(word));
    // From here on the member holds a percentage: a stored 0.25 becomes 25, and WriteStep has to
    // convert it back.
    amount = FXParam0::Percent(amount);
    BeginDraw();
    InfoSetFloat(this, kAmountItem, amount);
    ShowPercentages();
    EndDraw();
    SetTitle(title);
    Show(true);
}

FXParamColorEdit::~FXParamColorEdit() {
    if (FXListPalette* list = FXListPalette::Get()) list->InvalRect(nullptr);
}

uint32_t FXParamColorEdit::ColorWord() const {
    return PackFloatColour(color[0], color[1], color[2]);
}

void FXParamColorEdit::ShowPercentages() {
    InfoSetFloat(this, kRedItem, color[0] * 100.0f);
    InfoSetFloat(this, kGreenItem, color[1] * 100.0f);
    InfoSetFloat(this, kBlueItem, color[2] * 100.0f);
}

void FXParamColorEdit::PaintSwatch() {
    OSIControl* swatch = GetControl(kSwatchItem);
    if (!swatch) return;
    OSIRect r;
    swatch->GetRect(&r);
    SetForeColorFloat(color[0], color[1], color[2]);
    PaintRect(r);
}

void FXParamColorEdit::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    PaintSwatch();
}

void FXParamColorEdit::Changed(int32_t id) {
    switch (id) {
    case kAmountItem:
        amount = InfoFloat(this, kAmountItem);
        break;
    case kRedItem:
    case kGreenItem:
    case kBlueItem:
        // Only the field that changed: the others keep their exact colour, which the rounded
        // percentage in their fields might bring a byte lower.
        color[id - kRedItem] = InfoFloat(this, id) * 0.01f;
        BeginDraw();
        PaintSwatch();
        EndDraw();
        break;
    case kPickItem: {
        // The dialog starts from the current colour, so the copy back below is harmless after a
        // cancel.
        OSIFloatColor picked{color[0], color[1], color[2]};
        (void)picked.PickWithSystemDialog(); // a cancelled dialog leaves the colour
        color[0] = picked.r;
        color[1] = picked.g;
        color[2] = picked.b;
        BeginDraw();
        ShowPercentages();
        PaintSwatch();
        EndDraw();
        break;
    }
    default:
        break;
    }
}

// Needs the options mode, since tool is null while a step is being edited.
void FXParamColorEdit::ApplyToTool() {
    tool->patternColor = ColorWord();
}

OSIErr FXParamColorEdit::WriteStep() {
    FXColorStep step;
    // Back from the window's percentage to the unit a step holds.
    step.amount = FXParam0Edit::Stored(amount);
    step.colour = ColorWord();
    return RewriteStep([&](OSIFile& source, OSIFile& target) -> OSIErr {
        FXColorStep old; // the matrix stays as it is in the file
        // The whole old payload is read though only its matrix is kept; the new amount and colour
        // replace the rest, and the size stays the same.
        if (OSIErr err = old.ReadPayload(source)) return err;
        step.matrix = old.matrix;
        return step.Write(target);
    });
}
