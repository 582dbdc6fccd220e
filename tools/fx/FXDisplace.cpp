/*
 * Turns the pointer's travel since the press into dx and dy and adds them, weighted, to the
 * vertices in the view's frame. In a live stroke MouseDrag computes the travel and MouseUp records
 * it with the mirror flag. A replay loads the same three values from the step and runs the stroke
 * with replaying set. The options window writes the mirror flag to the tool or into a recorded
 * step.
 */
#include "tools/fx/FXDisplace.h"

#include <cmath>

#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"
#include "tools/fx/FXParam.h"

FXDisplace::FXDisplace() {
    InitOrThrow("fxDI"_4cc, 0, 203, 10);
}

int32_t FXDisplace::OpenOptions() {
    if (!OSICreate<FXDisplaceOptions>(this, nullptr, 0)) OSIBeep();
    return 0;
}

int32_t FXDisplace::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    pressX = c->currentUnit.x;
    pressY = c->currentUnit.y;
    return 0;
}

int32_t FXDisplace::MouseDrag(ToolContext* c) {
    const float cx = (boundsMin.x + boundsMax.x) * 0.5f;
    // During a replay dx and dy already hold the step's travel, so the pointer must not overwrite
    // them. Live, a move from 0.25 to 0.5 gives 0.25 * 200 = 50 units.
    if (!replaying) {
        dx = (c->currentUnit.x - pressX) * 200.0f;
        dy = (c->currentUnit.y - pressY) * 200.0f;
    }
    // A NaN or infinite travel, which a step could also hold, would spread into the positions, so
    // the drag stops before touching the mesh.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return 0;
    return fxleaf::ApplyInFrame(c, [&](OSIVector3 q, float w) {
        const float move = w * dx;
        // With cx = 0 and move = 5, a mirrored vertex at -10 goes to -15 while one at 10 goes to
        // 15. A vertex exactly on cx counts as the right side.
        q.x = mirrored && q.x < cx ? q.x - move : q.x + move;
        q.y = q.y + w * dy;
        return q;
    });
}

int32_t FXDisplace::MouseUp(ToolContext* c) {
    // The word order is the step's format: ReplayStep takes these as words 0, 1 and 2, and
    // DescribeStep reads them in the same order.
    return FXCommitSettings(*this, c, {uint32_t(mirrored), FXWord(dx), FXWord(dy)});
}

void FXDisplace::StatusText(ToolContext*, OSIString& text) {
    OSIString x, y;
    x.SetFloat(dx, 3);
    y.SetFloat(dy, 3);
    text = OSIString("^0 , ^1");
    text.ReplaceParam(0, x);
    text.ReplaceParam(1, y);
}

OSIErr FXDisplace::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXDisplaceStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    const int32_t kept = mirrored;
    c->viewRotation = step.matrix;
    mirrored = step.Int(0);
    dx = step.Float(1);
    dy = step.Float(2);
    replaying = true;
    FXRunStroke(*this, c);
    replaying = false;
    mirrored = kept;
    return kOSINoErr;
}

OSIErr FXDisplace::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    (void)OSICreate<FXDisplaceOptions>(nullptr, taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr FXDisplace::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    // The frame fills the first 64 of the payload's 76 bytes. Skipping it leads to the three words
    // that follow.
    if (OSIErr err = stream->Seek(1, 64)) return err;
    int32_t mirror = 0;
    float x = 0.0f, y = 0.0f;
    if (OSIErr err = stream->ReadLong(&mirror)) return err;
    if (OSIErr err = stream->ReadLong(&x)) return err;
    if (OSIErr err = stream->ReadLong(&y)) return err;
    OSIString name;
    CopyName(name);
    text = OSIString("^0   ^1");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, OSIString(mirror ? "Mirrored" : ""));
    return kOSINoErr;
}

FXDisplaceOptions::FXDisplaceOptions(FXDisplace* owner, const OSIFile* stream, int32_t offset)
    : FXSettingsWindow(kTemplate, {{kMirroredItem, FXField::kInt}}, owner ? nullptr : stream,
                       offset),
      tool(owner) {
    if (tool) {
        SetInt(0, tool->mirrored);
    } else {
        // With neither a tool nor a step there is nothing to edit, so the construction fails.
        if (!stream) throw 0;
        FXDisplaceStep step;
        ReadWords(step);
    }
    ShowWords();
}

void FXDisplaceOptions::ApplyToTool() {
    ReadControls();
    tool->mirrored = Int(0);
}
