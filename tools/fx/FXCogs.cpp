/*
 * Pushes vertices in and out around an axis to form teeth, and records, replays and edits that as
 * a step. A stroke stores the box in MouseDown, deforms in MouseDrag and commits in MouseUp. The
 * shape, count and amount travel as words 0, 1 and 2, an order that MouseUp, ReplayStep and the
 * options window must share.
 */
#include "tools/fx/FXCogs.h"

#include <algorithm>
#include <cmath>

#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"
#include "tools/fx/FXParam.h"
#include "tools/fx/FXZigZag.h"

FXCogs::FXCogs() {
    InitOrThrow("fxCG"_4cc, 0, 203, 8);
}

int32_t FXCogs::OpenOptions() {
    if (!OSICreate<FXCogsOptions>(this, nullptr, 0)) OSIBeep();
    return 0;
}

// acos covers only the upper half turn, so a negative y is mirrored: (0, -1) with r = 1 gives
// 6.28318 - 1.5708 = 4.7124. The clamp keeps a rounded ratio inside acos's range; r must not be 0.
float FXCogs::Angle(float x, float y, float r) {
    const float angle = std::acos(std::clamp(x / r, -1.0f, 1.0f));
    return y < 0.0f ? 6.28318f - angle : angle;
}

int32_t FXCogs::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXCogs::MouseDrag(ToolContext* c) {
    const float a = c->currentUnit.x;
    // An amount that is not a finite number ends the drag before a vertex is touched.
    if (!std::isfinite(a)) return 0;
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    const float teeth = float(toothCount);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        OSIVector3 d{q.x - m.x, q.y - m.y, q.z - m.z};
        const float r = std::sqrt(d.x * d.x + d.y * d.y);
        float wave = 0.0f;
        // A point on the axis has no angle; its wave stays 0, so it does not move.
        if (r != 0.0f) {
            const float phase = teeth * Angle(d.x, d.y, r);
            // Sinus goes by the angle itself, step and triangle by the turns; a shape other
            // than these three runs as the triangle.
            wave = waveShape == FXZigZag::kSinus
                       ? std::sin(phase)
                       : FXZigZag::Wave(waveShape, phase * 0.15915507752443828f);
        }
        // An amount of 0.5 is neutral. At full weight and a wave of 1, an amount of 1 scales by
        // 1.2 and an amount of 0 by 0.8.
        const float s = (a - 0.5f) * (w * (wave * 0.2f) * 2.0f) + 1.0f;
        d.x = d.x * s;
        d.y = d.y * s;
        return OSIVector3{d.x + m.x, d.y + m.y, d.z + m.z};
    });
}

int32_t FXCogs::MouseUp(ToolContext* c) {
    return FXCommitSettings(*this, c,
                            {uint32_t(waveShape), uint32_t(toothCount), FXWord(c->currentUnit.x)});
}

void FXCogs::StatusText(ToolContext* c, OSIString& text) {
    text.SetFloat(FXParam::Percent(c->currentUnit.x), 3);
}

OSIErr FXCogs::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXCogsStep step;
    // A step that cannot be read returns before the tool's settings are changed.
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    // The stroke reads the shape and count from the tool, so the step's values are lent to it and
    // the user's own put back afterwards.
    const int32_t keptShape = waveShape, keptCount = toothCount;
    c->viewRotation = step.matrix;
    waveShape = step.Int(0);
    toothCount = step.Int(1);
    c->currentUnit.x = step.Float(2);
    FXRunStroke(*this, c);
    waveShape = keptShape;
    toothCount = keptCount;
    return kOSINoErr;
}

OSIErr FXCogs::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    (void)OSICreate<FXCogsOptions>(nullptr, taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr FXCogs::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    return FXZigZag::DescribeShapeStep(*this, stream, text);
}

FXCogsOptions::FXCogsOptions(FXCogs* owner, const OSIFile* stream, int32_t offset)
    : FXSettingsWindow(kTemplate,
                       {{kShapeItem, FXField::kMenu, 3},
                        {kCountItem, FXField::kInt},
                        {kAmountItem, FXField::kCentred}},
                       owner ? nullptr : stream, offset),
      tool(owner) {
    // With a tool the window edits its settings, so the amount is hidden and filled with the
    // neutral 0.5. Without one it edits a recorded step and needs the stream.
    if (tool) {
        HideAmount();
        SetInt(0, tool->waveShape);
        SetInt(1, tool->toothCount);
        SetFloat(2, 0.5f);
    } else {
        if (!stream) throw 0;
        FXCogsStep step;
        ReadWords(step);
    }
    ShowWords();
}

// Uses tool unchecked, so it belongs to the window opened with a tool; the amount is not copied.
void FXCogsOptions::ApplyToTool() {
    ReadControls();
    tool->waveShape = Int(0);
    tool->toothCount = Int(1);
}
