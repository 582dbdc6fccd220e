/*
 * Scales vertices about the box centre by a factor that depends on direction, and carries the
 * frequency through options, recording and replay. MouseDown stores the bounds, MouseDrag uses
 * them with the frequency member, and MouseUp records frequency then amount. FXSpikesStep, the
 * options window and the step text rely on that same word order, so it has to change in all of
 * them together.
 */
#include "tools/fx/FXSpikes.h"

#include <algorithm>
#include <cmath>

#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"
#include "tools/fx/FXParam.h"

FXSpikes::FXSpikes() {
    InitOrThrow("fxSK"_4cc, 0, 203, 28);
}

int32_t FXSpikes::OpenOptions() {
    if (!OSICreate<FXSpikesOptions>(this, nullptr, 0)) OSIBeep();
    return 0;
}

float FXSpikes::Factor(int32_t n, const OSIVector3& d, float centred, float weight) {
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The negated test catches a NaN length as well as the zero that would make the quotients
    // undefined.
    if (!(len > 0.0f)) return 1.0f;
    const float k = float(n) * 2.0f;
    // Rounding can put a quotient just past 1, where acos has no value.
    auto term = [&](float u) { return std::cos(k * std::acos(std::clamp(u / len, -1.0f, 1.0f))); };
    const float s = term(d.x) + term(d.y) + term(d.z);
    // The sum is at most 3, where w peaks at 0.9: with full weight the factor is then 1.9 at
    // centred 0.5 and 0.1 at -0.5. At frequency 4 the frame axes are such peaks, since cos(8 acos
    // u) is 1 for u of -1, 0 and 1.
    const float w = std::exp(s - 3.0f) * 0.9f;
    return centred * 2.0f * weight * w + 1.0f;
}

int32_t FXSpikes::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXSpikes::MouseDrag(ToolContext* c) {
    const float centred = c->currentUnit.x - 0.5f;
    // A NaN or infinite amount would spread into the vertex positions, so the drag stops before it
    // touches them.
    if (!std::isfinite(centred)) return 0;
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const OSIVector3 d{q.x - m.x, q.y - m.y, q.z - m.z};
        const float f = Factor(frequency, d, centred, w);
        return OSIVector3{d.x * f + m.x, d.y * f + m.y, d.z * f + m.z};
    });
}

int32_t FXSpikes::MouseUp(ToolContext* c) {
    return FXCommitSettings(*this, c, {uint32_t(frequency), FXWord(c->currentUnit.x)});
}

void FXSpikes::StatusText(ToolContext* c, OSIString& text) {
    text.SetFloat(FXParam::Percent(c->currentUnit.x), 3);
}

OSIErr FXSpikes::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXSpikesStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    // The stroke takes the frequency from the member both to deform and to record, so the step's
    // value stands in for the user's setting, which is put back afterwards.
    const int32_t kept = frequency;
    c->viewRotation = step.matrix;
    frequency = step.Int(0);
    c->currentUnit.x = step.Float(1);
    FXRunStroke(*this, c);
    frequency = kept;
    return kOSINoErr;
}

OSIErr FXSpikes::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    (void)OSICreate<FXSpikesOptions>(nullptr, taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr FXSpikes::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    return FXDescribeCountStep(*this, stream, text);
}

FXSpikesOptions::FXSpikesOptions(FXSpikes* owner, const OSIFile* stream, int32_t offset)
    : FXSettingsWindow(kTemplate,
                       {{kFrequencyItem, FXField::kInt}, {kAmountItem, FXField::kCentred}},
                       owner ? nullptr : stream, offset),
      tool(owner) {
    // With a tool this is the options use, where an amount of 0.5 is neutral. Without one the
    // words come from the step, and a null stream throws before any read.
    if (tool) {
        HideAmount();
        SetInt(0, tool->frequency);
        SetFloat(1, 0.5f);
    } else {
        if (!stream) throw 0;
        FXSpikesStep step;
        ReadWords(step);
    }
    ShowWords();
}

// Needs a tool, which is null in the step editor.
void FXSpikesOptions::ApplyToTool() {
    ReadControls();
    tool->frequency = Int(0);
}
