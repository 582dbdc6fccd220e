/*
 * Turns the context's unit x and y into two scale factors and lays them on the mesh. The press
 * keeps the box that later drags take their middle from. A drag writes the amounts it used back
 * into the context, where the status text and the release read them, so a recorded step holds the
 * snapped pair. Replay runs a recorded pair through the same stroke.
 */
#include "tools/fx/FXStretch.h"

#include <cmath>

#include "platform/types/OSICreate.h"
#include "tools/fx/FXParam.h"

FXStretch::FXStretch() {
    InitOrThrow("fxST"_4cc, 0, 203, 29);
}

// Below half of |sy|, x drops to 0; below twice, x takes y's size and keeps its own sign;
// otherwise y drops to 0. With sy = 0.4 the limits are 0.2 and 0.8: sx = 0.1 gives (0, 0.4), sx =
// -0.5 gives (-0.4, 0.4) and sx = 0.9 gives (0.9, 0).
void FXStretch::Snap(float& sx, float& sy) {
    const float half = std::fabs(sy * 0.5f), twice = std::fabs(sy * 2.0f);
    if (-half < sx && sx < half) {
        sx = 0.0f;
    } else if (-twice < sx && sx < twice) {
        sx = sx * sy > 0.0f ? sy : -sy;
    } else {
        sy = 0.0f;
    }
}

int32_t FXStretch::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXStretch::MouseDrag(ToolContext* c) {
    if (!std::isfinite(c->currentUnit.x) || !std::isfinite(c->currentUnit.y)) return 0;
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        OSIVector3 d{q.x - m.x, q.y - m.y, q.z - m.z};
        stretchX = (c->currentUnit.x - 0.5f) * 2.0f;
        stretchY = (c->currentUnit.y - 0.5f) * 2.0f;
        // Runs again for every vertex; a snapped pair comes out of Snap unchanged, so later
        // vertices get the same amounts.
        if (!replaying && c->shiftDown) Snap(stretchX, stretchY);
        c->currentUnit.x = (stretchX + 1.0f) * 0.5f;
        c->currentUnit.y = (stretchY + 1.0f) * 0.5f;
        stretchX = stretchX * 0.9f * w + 1.0f;
        stretchY = stretchY * 0.9f * w + 1.0f;
        d.x = d.x * stretchX;
        d.y = d.y * stretchY;
        return OSIVector3{m.x + d.x, m.y + d.y, m.z + d.z};
    });
}

int32_t FXStretch::MouseUp(ToolContext* c) {
    return FXCommitSettings(*this, c, {FXWord(c->currentUnit.x), FXWord(c->currentUnit.y)});
}

void FXStretch::StatusText(ToolContext* c, OSIString& text) {
    OSIString x, y;
    // The factor at full mask as a percentage: 0 reads 10, 0.5 reads 100 and 1 reads 190.
    x.SetFloat(180.0f * c->currentUnit.x + 10.0f, 3);
    y.SetFloat(180.0f * c->currentUnit.y + 10.0f, 3);
    text = OSIString("^0 %, ^1 %");
    text.ReplaceParam(0, x);
    text.ReplaceParam(1, y);
}

OSIErr FXStretch::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXStretchStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    c->viewRotation = step.matrix;
    c->currentUnit.x = step.Float(0);
    c->currentUnit.y = step.Float(1);
    // Keeps a shift key held during playback from snapping the recorded amounts.
    replaying = true;
    FXRunStroke(*this, c);
    replaying = false;
    return kOSINoErr;
}

OSIErr FXStretch::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    (void)OSICreate<FXStretchOptions>(this, taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr FXStretch::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    if (OSIErr err = stream->Seek(1, 64)) return err;
    float ax = 0.0f, ay = 0.0f;
    if (OSIErr err = stream->ReadLong(&ax)) return err;
    if (OSIErr err = stream->ReadLong(&ay)) return err;
    OSIString name, x, y;
    CopyName(name);
    x.SetFloat(FXParam::Percent(ax), 3);
    y.SetFloat(FXParam::Percent(ay), 3);
    text = OSIString("^0   ^1   ^2");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, x);
    text.ReplaceParam(2, y);
    return kOSINoErr;
}

FXStretchOptions::FXStretchOptions(FXStretch* owner, const OSIFile* stream, int32_t offset)
    : FXSettingsWindow(kTemplate,
                       {{kAmountXItem, FXField::kCentred}, {kAmountYItem, FXField::kCentred}},
                       stream, offset),
      tool(owner) {
    if (!stream) throw 0;
    FXStretchStep step;
    ReadWords(step);
    ShowWords();
}
