// FXSpikes: moves every vertex along the ray from the middle of the mesh's box in the frame by
// a factor that peaks in a regular set of directions (the frequency N: cos(2N acos u) of each
// direction cosine u), so the mesh grows spikes, or pits, with the centred amount.
// FXSpikesOptions sets the frequency and edits frequency and amount in a recorded step (id, 72,
// the frame, frequency, amount: 80 bytes).
#pragma once
#include "palettes/fx/FX.h"
#include "tools/fx/FXSettingsWindow.h"

class FXSpikes : public FX {
public:
    static constexpr int32_t kPayloadSize = 72;

    FXSpikes();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 0x01000000; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The scale of a vertex at d from the centre: 1 at the centre itself.
    static float Factor(int32_t frequency, const OSIVector3& d, float centred, float weight);

    int32_t frequency = 4;
    OSIVector3 boundsMin{}, boundsMax{};
};

// frequency, amount.
struct FXSpikesStep : FXSettingsStep<2> {
    FXSpikesStep() : FXSettingsStep(0b10) {}
};

class FXSpikesOptions : public FXSettingsWindow {
public:
    static constexpr uint16_t kTemplate = 1001;
    enum : int32_t { kAmountItem = 10, kFrequencyItem = 100 };
    FXSpikesOptions(FXSpikes* tool, const OSIFile* stream, int32_t offset);

    FXSpikes* tool = nullptr;

protected:
    void ApplyToTool() override;
};
