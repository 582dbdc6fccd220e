// SETime: a grey level that follows the document's current time through a periodic wave shape,
// so a channel can pulse, ramp or blink during an animation.
#pragma once
#include "materials/elements/ShaderElement.h"

// Shape-and-mode word: bits 0-7 the shape, bits 8-11 the time mode.
constexpr int32_t kTimeShapeMask = 0xFF;
constexpr int32_t kTimeModeShift = 8;
constexpr int32_t kTimeModeMask = 0xF;

class SETime : public ShaderElement {
public:
    static SETime* Create();

    int32_t GetTypeId() const override { return 23; }
    // No entry of its own: the clouds entry stands for it.
    int32_t GetMenuIndex() const override { return 10; }
    int32_t QueryConstant(OSIFloatColor* colour) const override;
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t payloadSize) override;
    [[nodiscard]] OSIErr CopyFrom(const ShaderElement* other) override;

    int32_t Shape() const { return shapeAndMode & kTimeShapeMask; }
    int32_t Mode() const { return (shapeAndMode >> kTimeModeShift) & kTimeModeMask; }
    // The phase (0..1) at a time, from the document's time range. A range or period of zero,
    // and a phase too large to have a fraction, give 0.
    float PhaseAt(float time) const;
    // The value for a phase: the shape between the low and high levels, clamped, times the
    // amount.
    float LevelAt(float phase) const;

    int32_t shapeAndMode = 0;
    float cycles = 1.0f;
    float period = 1.0f;
    float low = 0.0f;
    float high = 1.0f;
};

// The document's start, end and current time; the Project's defaults when no document is open.
struct DocumentTimes {
    float start = 0.0f;
    float end = 10.0f;
    float current = 0.0f;
};
DocumentTimes GetDocumentTimes();
