/*
 * Implements the shared life of an FX step: a stroke commits to the keyframe and records its frame
 * and amount, and a replay loads these into the context and runs the tool's stroke again. The
 * payload layout is spelled out separately in the read, write, record and describe functions, so a
 * change to it has to reach all of them. FXCommitSettings is the counterpart for steps with more
 * words.
 */
#include "tools/fx/FXStep.h"

#include <cmath>

#include "app/tools/TaskRecording.h"
#include "app/tools/TaskStepRewrite.h"
#include "app/tools/Tool.h"
#include "app/tools/ToolViewRay.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Undo.h"
#include "tools/fx/FXParam.h"

OSIErr FXStep::ReadPayload(OSIFile& f) {
    if (OSIErr err = f.ReadLongs(matrix.m, 16)) return err;
    return f.ReadLong(&amount);
}

OSIErr FXStep::WritePayload(OSIFile& f) const {
    if (OSIErr err = f.WriteLongs(matrix.m, 16)) return err;
    return f.WriteFloat(amount);
}

// Has to emit the same 68 bytes as WritePayload: 64 for the 16 matrix floats and 4 for the amount.
void FXStep::Record(OSIType id) const {
    RecordLong(int32_t(id));
    RecordLong(kPayloadSize);
    RecordValues(matrix.m, 16);
    RecordFloat(amount);
}

bool FXStep::IsUsable() const {
    return FXFrameUsable(matrix, {amount});
}

bool FXFrameUsable(const OSIMatrix& frame, std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    // The inverse is discarded; only whether it can be computed matters here.
    OSIMatrix inverse;
    return FXFrameInverse(frame, &inverse);
}

bool FXFrameInverse(const OSIMatrix& frame, OSIMatrix* inverse) {
    return ToolMatrixInverse(frame, inverse);
}

// Takes the context as it stands at the call, so viewRotation and currentUnit must still hold the
// stroke's final values.
void FXRecordStep(const Tool& tool, const ToolContext* context) {
    FXStep step;
    step.matrix = context->viewRotation;
    step.amount = context->currentUnit.x;
    step.Record(tool.id);
}

int32_t FXCommitStep(Tool& tool, ToolContext* context, FXCommits what) {
    // Each beeps itself without a key.
    if (what == FXCommits::kColours)
        (void)StoreVertexColoursInKeyFrame(context->object);
    else
        (void)StoreVertexPositionsInKeyFrame(context->object);
    FXRecordStep(tool, context);
    return kToolRedrawOthers | kToolRedrawFull;
}

int32_t FXCommitSettings(const Tool& tool, ToolContext* context,
                         std::initializer_list<uint32_t> words) {
    (void)StoreVertexPositionsInKeyFrame(context->object); // it beeps itself without a key
    RecordLong(int32_t(tool.id));
    // The size follows the word list, 72 for two words, and has to equal kPayloadSize of the
    // FXSettingsStep that reads it back.
    RecordLong(int32_t(64 + 4 * words.size()));
    RecordValues(context->viewRotation.m, 16);
    for (uint32_t w : words)
        RecordLong(int32_t(w));
    return kToolRedrawOthers | kToolRedrawFull;
}

// The order matters: the down saves the state that the drag deforms from, and the up commits the
// result.
void FXRunStroke(Tool& tool, ToolContext* context) {
    (void)tool.MouseDown(context);
    (void)tool.MouseDrag(context);
    (void)tool.MouseUp(context);
}

OSIErr FXReplayStep(Tool& tool, OSIFile* stream, int32_t size, ToolContext* context) {
    FXStep step;
    // The context is written only after the step has been accepted, so a rejected one leaves the
    // frame and amount as they were.
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    context->viewRotation = step.matrix;
    context->currentUnit.x = step.amount;
    FXRunStroke(tool, context);
    return kOSINoErr;
}

OSIErr FXDescribeStep(Tool& tool, OSIFile* stream, OSIString& text, float (*shown)(float)) {
    if (OSIErr err = stream->Seek(1, 64)) return err;
    float amount = 0.0f;
    if (OSIErr err = stream->ReadLong(&amount)) return err;
    OSIString name, value;
    tool.CopyName(name);
    // The caller's function turns the stored amount into display units; with FXParam::Percent a
    // stored 0.75 gives 50.
    value.SetFloat(shown(amount), 3);
    text = OSIString("^0   ^1");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, value);
    return kOSINoErr;
}

OSIErr FXDescribeCountStep(const Tool& tool, OSIFile* stream, OSIString& text) {
    // Expects the count right after the matrix and the amount after that, as FXSpikes records
    // them.
    if (OSIErr err = stream->Seek(1, 64)) return err;
    int32_t n = 0;
    float amount = 0.0f;
    if (OSIErr err = stream->ReadLong(&n)) return err;
    if (OSIErr err = stream->ReadLong(&amount)) return err;
    OSIString name, count, percent;
    tool.CopyName(name);
    count.SetInt(n);
    percent.SetFloat(FXParam::Percent(amount), 3);
    text = OSIString("^0   ^1   ^2");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, count);
    text.ReplaceParam(2, percent);
    return kOSINoErr;
}
