/*
 * Scales x and z of each vertex about the box's middle by a factor that depends on its height. The
 * press fixes the box, the drag reads the amount from the context and the count from the tool, and
 * the release records both. The options window works on the tool when it has an owner and on a
 * recorded step when it has none.
 */
#include "tools/fx/FXWaves.h"

#include <cmath>

#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"
#include "tools/fx/FXParam.h"

FXWaves::FXWaves() {
    InitOrThrow("fxWA"_4cc, 0, 203, 34);
}

int32_t FXWaves::OpenOptions() {
    if (!OSICreate<FXWavesOptions>(this, nullptr, 0)) OSIBeep();
    return 0;
}

int32_t FXWaves::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    height = fxleaf::FlooredHeight(box);
    return 0;
}

int32_t FXWaves::MouseDrag(ToolContext* c) {
    const float a = c->currentUnit.x;
    // A NaN or infinite amount would spread into every vertex position.
    if (!std::isfinite(a)) return 0;
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    const float n = float(waveCount);
    return fxleaf::ApplyInFrame(c, [&](OSIVector3 p, float w) {
        const float t = n * 6.28318f * (p.y - boundsMin.y) / height;
        // Runs from 0 at the bottom to 1 at each crest; with 4 waves the crests lie at 1/8, 3/8,
        // 5/8 and 7/8 of the height. At full mask, amount 1 scales a crest by 1.9 and amount 0 by
        // 0.1, while the troughs keep their width.
        const float wave = (1.0f - std::cos(t)) * 0.5f;
        const float k = w * (a - 0.5f) * (wave * 2.0f);
        const float s = k * 0.9f + 1.0f;
        p.x = m.x + (p.x - m.x) * s;
        p.z = m.z + (p.z - m.z) * s;
        return p;
    });
}

int32_t FXWaves::MouseUp(ToolContext* c) {
    // The order must match the step's words: ReplayStep reads the count from word 0 and the amount
    // from word 1.
    return FXCommitSettings(*this, c, {uint32_t(waveCount), FXWord(c->currentUnit.x)});
}

void FXWaves::StatusText(ToolContext* c, OSIString& text) {
    text.SetFloat(FXParam::Percent(c->currentUnit.x), 3);
}

OSIErr FXWaves::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXWavesStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    // The user's own count, put back after the stroke.
    const int32_t kept = waveCount;
    c->viewRotation = step.matrix;
    waveCount = step.Int(0);
    c->currentUnit.x = step.Float(1);
    FXRunStroke(*this, c);
    waveCount = kept;
    return kOSINoErr;
}

OSIErr FXWaves::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    (void)OSICreate<FXWavesOptions>(nullptr, taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr FXWaves::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    return FXDescribeCountStep(*this, stream, text);
}

FXWavesOptions::FXWavesOptions(FXWaves* owner, const OSIFile* stream, int32_t offset)
    : FXSettingsWindow(kTemplate, {{kCountItem, FXField::kInt}, {kAmountItem, FXField::kCentred}},
                       owner ? nullptr : stream, offset),
      tool(owner) {
    if (tool) {
        HideAmount();
        SetInt(0, tool->waveCount);
        SetFloat(1, 0.5f);
    } else {
        if (!stream) throw 0;
        FXWavesStep step;
        ReadWords(step);
    }
    ShowWords();
}

void FXWavesOptions::ApplyToTool() {
    ReadControls();
    // Needs a tool, which the step editor does not have.
    tool->waveCount = Int(0);
}
