// The brush step editor's reading of a recorded stroke and its rewrite of the task file. The
// rewrite copies the file into a temporary file beside it, with the header and the stroke's
// records replaced, and renames that over the task file: a failure leaves the file as it was.
#include "tools/sculpt/BasicMeshBrushEdit.h"

#include "app/tools/TaskStepRewrite.h"
#include "app/tools/TaskStepWalk.h"
#include "palettes/brush/Brush.h"
#include "tools/sculpt/BrushStepRecord.h"

uint32_t BrushStepColourWord(float red, float green, float blue) {
    auto byte = [](float c) {
        const float v = c * 255.0f;
        // NaN and anything below 0 give 0.
        return uint32_t(v >= 255.0f ? 255 : (v > 0.0f ? int32_t(v) : 0));
    };
    return (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

OSIErr BasicMeshBrushEdit::ReadStep() {
    OSIFile f;
    if (OSIErr err = f.SetPath(taskFile.GetPath())) return err;
    if (OSIErr err = f.Open(0)) return err;
    BrushStepHeader h;
    OSIErr err = stepOffset >= 0 ? f.Seek(0, stepOffset) : kOSIErrOpen;
    if (!err) {
        // Only a whole stroke header is edited: another step there would be rewritten as one.
        TaskStepWalk walk(f);
        if (!walk.Next() || !IsTaskToolStep(walk.Id()) ||
            walk.Size() != BrushStepHeader::kPayloadSize)
            err = kOSIErrOpen;
        h.tool = walk.Id();
        h.size = walk.Size();
    }
    if (!err) err = h.ReadPayload(f);
    const OSIErr closeErr = f.Close();
    if (!err) err = closeErr;
    if (err) return err;

    stepTool = h.tool;
    tool = ToolIndex(h.tool);
    recordSize = h.size;
    for (int32_t i = 0; i < Brush::kPoints; ++i) {
        brush_->points[i][0] = h.profile[2 * i];
        brush_->points[i][1] = h.profile[2 * i + 1];
    }
    brush_->segments = h.segments;
    brush_->BuildTable();
    depthMode = h.depthMode;
    symmetry = h.symmetry;
    spacing = h.spacing;
    lineStroke = h.lineStroke;
    red = float((h.colour >> 16) & 0xFF) * (1.0f / 255.0f);
    green = float((h.colour >> 8) & 0xFF) * (1.0f / 255.0f);
    blue = float(h.colour & 0xFF) * (1.0f / 255.0f);
    targetSelection = h.targetSelection;
    channelMask = h.channelMask;
    brightness = h.brightness * 100.0f;
    contrast = h.contrast * 100.0f;
    return kOSINoErr;
}

OSIErr BasicMeshBrushEdit::WriteStep() {
    BrushStepHeader h;
    const OSIErr err = RewriteTaskStep(taskFile, stepOffset, stepTool, recordSize,
                                       [&](OSIFile& source, OSIFile& target) -> OSIErr {
        if (OSIErr e = h.ReadPayload(source)) return e;
        h.tool = tool >= 0 && tool < kToolCount ? ToolAt(tool) : stepTool;
        h.size = recordSize;
        for (int32_t i = 0; i < Brush::kPoints; ++i) {
            h.profile[2 * i] = brush_->points[i][0];
            h.profile[2 * i + 1] = brush_->points[i][1];
        }
        h.segments = brush_->segments;
        h.depthMode = depthMode;
        h.symmetry = symmetry;
        h.spacing = spacing;
        h.lineStroke = lineStroke;
        h.colour = BrushStepColourWord(red, green, blue);
        h.targetSelection = targetSelection;
        h.channelMask = channelMask;
        h.brightness = brightness / 100.0f;
        h.contrast = contrast / 100.0f;
        if (OSIErr e = h.Write(target)) return e; // the start point as it was
        // The stroke's records, up to and with its bEND record. The walk ends at the first
        // step that is no stroke record (or at a damage); that step, a record of another size
        // and whatever follows stay as they are.
        TaskStepWalk walk(source, stepTool);
        while (walk.Next()) {
            if (!IsTaskStrokeStep(walk.Id()) || walk.Size() != BrushStepContinue::kPayloadSize)
                return walk.BackToHeader();
            BrushStepContinue r;
            r.tag = walk.Id();
            if (OSIErr e = r.ReadPayload(source)) return e;
            if (strengthOverride) r.effectiveStrength = overrideStrength;
            if (sizeOverride) r.brushSize = overrideSize;
            if (OSIErr e = r.Write(target)) return e;
            if (r.tag == BrushStepContinue::kEndTag) break;
        }
        // A damage leaves the stream at the damaged step's first byte: copied on from there.
        return kOSINoErr;
    });
    if (err) return err;
    stepTool = h.tool;
    return kOSINoErr;
}
