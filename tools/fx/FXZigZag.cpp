/*
 * Shifts vertices along the frame's x by a periodic wave of their height. The press stores the
 * box, the drag evaluates the wave with the tool's count and shape, and the release records shape,
 * count and amount in the order in which FXZigZagStep reads them. Replay borrows the tool's fields
 * for one stroke. The options window either sets those fields or rewrites a recorded step,
 * depending on whether it was given a tool.
 */
#include "tools/fx/FXZigZag.h"

#include <cmath>

#include "app/infowin/InfoControls.h"
#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"
#include "tools/fx/FXParam.h"
#include "tools/fx/FXStep.h"
#include "tools/fx/FXStepEdit.h"
#include "ui/controls/OSIControl.h"

// The 64 bytes of the matrix and three 4-byte values make up the 76 bytes of kPayloadSize. A
// failed read returns at once and leaves the later fields as they were.
OSIErr FXZigZagStep::ReadPayload(OSIFile& f) {
    if (OSIErr err = f.ReadLongs(matrix.m, 16)) return err;
    if (OSIErr err = f.ReadLong(&shape)) return err;
    if (OSIErr err = f.ReadLong(&count)) return err;
    return f.ReadLong(&amount);
}

bool FXZigZagStep::IsUsable() const {
    return FXFrameUsable(matrix, {amount});
}

// Must keep the order of ReadPayload: shape, count, amount.
OSIErr FXZigZagStep::WriteSettings(OSIFile& f) const {
    if (OSIErr err = f.WriteLong(shape)) return err;
    if (OSIErr err = f.WriteLong(count)) return err;
    return f.WriteFloat(amount);
}

FXZigZag::FXZigZag() {
    InitOrThrow("fxZZ"_4cc, 0, 203, 35);
}

int32_t FXZigZag::OpenOptions() {
    if (!OSICreate<FXZigZagOptions>(this, nullptr, 0)) OSIBeep();
    return 0;
}

float FXZigZag::Wave(int32_t shape, float phase) {
    if (shape == kSinus) return std::sin(phase * 6.28318f);
    // The part of the phase within one wave, also right for negative phases: -0.25 has the floor
    // -1 and gives 0.75.
    const float f = phase - std::floor(phase);
    if (shape == kStep) return f < 0.5f ? -1.0f : 1.0f;
    // The triangle rises from 0 to 1 at 0.25, falls through 0 at 0.5 to -1 at 0.75 and climbs back
    // to 0, so the three pieces join without a jump.
    if (f <= 0.25f) return 4.0f * f;
    if (f <= 0.75f) return 2.0f - 4.0f * f;
    return 4.0f * f - 4.0f;
}

const char* FXZigZag::ShapeName(int32_t shape) {
    return shape == kSinus ? "Sinus" : shape == kStep ? "Step" : "Triangle";
}

int32_t FXZigZag::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXZigZag::MouseDrag(ToolContext* c) {
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    const float top = boundsMax.y - m.y;
    // A mesh of no height in the frame would divide by zero.
    const float height = fxleaf::FlooredHeight({boundsMin, boundsMax});
    const float a = float(fxleaf::Centred(c));
    const float n = float(waveCount);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        OSIVector3 d{q.x - m.x, q.y - m.y, q.z - m.z};
        // 0 at the top of the box and 1 at its bottom, so t * n passes through n whole waves.
        const float t = (top - d.y) / height;
        const float wave = Wave(waveShape, t * n);
        // The absolute value sends both sides of the centre line the same way; a plain d.x would
        // widen and narrow the mesh instead. With wave = 1, w = 1 and a = 0.5, d.x = 10 becomes 15
        // and d.x = -10 becomes -5. A vertex on the centre line stays put.
        d.x = d.x + std::fabs(d.x) * 0.5f * wave * w * 2.0f * a;
        return OSIVector3{d.x + m.x, d.y + m.y, d.z + m.z};
    });
}

int32_t FXZigZag::MouseUp(ToolContext* c) {
    return FXCommitSettings(*this, c, {uint32_t(waveShape), uint32_t(waveCount),
                                      FXWord(c->currentUnit.x)});
}

void FXZigZag::StatusText(ToolContext* c, OSIString& text) {
    text.SetFloat(FXParam::Percent(c->currentUnit.x), 3);
}

OSIErr FXZigZag::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXZigZagStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    // Saved before the step's values overwrite them, because MouseDrag and MouseUp read the count
    // and shape from the tool.
    const int32_t count = waveCount, shape = waveShape;
    waveCount = step.count;
    waveShape = step.shape;
    c->viewRotation = step.matrix;
    c->currentUnit.x = step.amount;
    FXRunStroke(*this, c);
    waveCount = count;
    waveShape = shape;
    return kOSINoErr;
}

OSIErr FXZigZag::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    (void)OSICreate<FXZigZagOptions>(nullptr, taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr FXZigZag::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    return DescribeShapeStep(*this, stream, text);
}

OSIErr FXZigZag::DescribeShapeStep(const Tool& tool, OSIFile* stream, OSIString& text) {
    // Skips the matrix, 16 values of 4 bytes, so the stream must stand at the start of the
    // payload.
    if (OSIErr err = stream->Seek(1, 64)) return err;
    int32_t shape = 0, count = 0;
    float amount = 0.0f;
    if (OSIErr err = stream->ReadLong(&shape)) return err;
    if (OSIErr err = stream->ReadLong(&count)) return err;
    if (OSIErr err = stream->ReadLong(&amount)) return err;
    OSIString name, waves, percent;
    tool.CopyName(name);
    waves.SetInt(count);
    percent.SetFloat(FXParam::Percent(amount), 3);
    text = OSIString("^0   ^1   ^2   ^3");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, OSIString(ShapeName(shape)));
    text.ReplaceParam(2, waves);
    text.ReplaceParam(3, percent);
    return kOSINoErr;
}

namespace {
// The menu holds the three shapes; any other recorded shape is shown as the triangle it runs as.
int32_t MenuShape(int32_t shape) {
    // Relies on the shape values running without a gap from kSinus to kTriangle; a recorded 7
    // gives 2.
    return shape >= FXZigZag::kSinus && shape <= FXZigZag::kTriangle ? shape : FXZigZag::kTriangle;
}
} // namespace

// A given tool wins: the stream and offset are then withheld from the base window.
FXZigZagOptions::FXZigZagOptions(FXZigZag* owner, const OSIFile* stream, int32_t offset)
    : FXOptionsWindow(kTemplate, owner ? nullptr : stream, owner ? 0 : offset), tool(owner) {
    if (tool) {
        // The amount comes from the drag: its field and label out of sight.
        OSIPoint away;
        away.Set(-200, -200);
        for (int32_t id : {int32_t(kAmountItem), int32_t(kAmountLabelItem)})
            if (OSIControl* control = GetControl(id)) control->MoveTo(&away);
        amount = 0.5f;
        waveCount = tool->waveCount;
        waveShape = tool->waveShape;
    } else {
        // Without a tool there must be a step to edit.
        if (!stream) throw 0;
        FXZigZagStep step;
        ReadStep(step);
        amount = step.amount;
        waveCount = step.count;
        // Kept as recorded, even when it lies outside the menu's range; only the control gets the
        // mapped value.
        waveShape = step.shape;
    }
    BeginDraw();
    InfoSetFloat(this, kAmountItem, FXParam::Percent(amount));
    InfoSetInt(this, kCountItem, waveCount);
    InfoSetInt(this, kShapeItem, MenuShape(waveShape));
    EndDraw();
    Show(true);
}

void FXZigZagOptions::ReadControls() {
    // Turns the centred percentage back into an amount: 50 gives 0.75 and -100 gives 0.
    amount = FXParamEdit::Stored(InfoFloat(this, kAmountItem));
    waveCount = InfoInt(this, kCountItem);
    const int32_t shape = InfoInt(this, kShapeItem);
    // A recorded shape the menu cannot show stays unless another one is chosen.
    if (shape != MenuShape(waveShape)) waveShape = shape;
}

// Leaves the amount behind, since the tool takes it from the drag. Needs a tool.
void FXZigZagOptions::ApplyToTool() {
    ReadControls();
    tool->waveCount = waveCount;
    tool->waveShape = waveShape;
}

// Takes the controls' values first, then copies the old matrix and writes the new settings after
// it. The 64 and 12 bytes written must add up to the payload size of 76, or whatever follows the
// step in the file would no longer line up. An error from any read or write ends the rewrite and
// is returned.
OSIErr FXZigZagOptions::WriteStep() {
    ReadControls();
    FXZigZagStep step;
    step.shape = waveShape;
    step.count = waveCount;
    step.amount = amount;
    return RewriteStep([&](OSIFile& source, OSIFile& target) -> OSIErr {
        FXZigZagStep old; // the matrix stays as it is in the file
        if (OSIErr err = old.ReadPayload(source)) return err;
        if (OSIErr err = target.WriteLongs(old.matrix.m, 16)) return err;
        return step.WriteSettings(target);
    });
}
