// FXWaves: swells and narrows every horizontal slice of the mesh about its vertical centre line
// in the frame, by a cosine wave up the frame's y axis (the wave count over the box's height),
// scaled by the centred amount and the mask. FXWavesOptions sets the count and edits count and
// amount in a recorded step (id, 72, the frame, count, amount: 80 bytes).
#pragma once
#include "palettes/fx/FX.h"
#include "tools/fx/FXSettingsWindow.h"

class FXWaves : public FX {
public:
    static constexpr int32_t kPayloadSize = 72;

    FXWaves();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 0x01000000; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    int32_t waveCount = 4;
    OSIVector3 boundsMin{}, boundsMax{};
    float height = 0.0001f;
};

// wave count, amount.
struct FXWavesStep : FXSettingsStep<2> {
    FXWavesStep() : FXSettingsStep(0b10) {}
};

class FXWavesOptions : public FXSettingsWindow {
public:
    static constexpr uint16_t kTemplate = 1000;
    enum : int32_t { kAmountItem = 10, kCountItem = 100 };
    FXWavesOptions(FXWaves* tool, const OSIFile* stream, int32_t offset);

    FXWaves* tool = nullptr;

protected:
    void ApplyToTool() override;
};
