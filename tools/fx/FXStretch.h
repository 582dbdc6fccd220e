// FXStretch: scales the mesh about the middle of its box along the frame's x and y by two
// factors that follow the pointer (0.1 at the left or bottom edge, 1 in the middle, 1.9 at the
// right or top edge, scaled by the mask); with shift the pair snaps to a horizontal, vertical or
// diagonal stretch. It has no options; FXStretchOptions edits both amounts of a recorded step
// (id, 72, the frame, amount x, amount y: 80 bytes).
#pragma once
#include "palettes/fx/FX.h"
#include "tools/fx/FXSettingsWindow.h"

class FXStretch : public FX {
public:
    static constexpr int32_t kPayloadSize = 72;

    FXStretch();
    int32_t MouseDown(ToolContext* context) override;
    // The pointer's amounts, snapped with shift (not while replaying), go back into the context.
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The shift snap of the signed amounts (each -1..1).
    static void Snap(float& sx, float& sy);

    bool replaying = false;
    OSIVector3 boundsMin{}, boundsMax{};
    float stretchX = 0.0f, stretchY = 0.0f;
};

// amount x, amount y.
struct FXStretchStep : FXSettingsStep<2> {
    FXStretchStep() : FXSettingsStep(0b11) {}
};

// The step editor only.
class FXStretchOptions : public FXSettingsWindow {
public:
    static constexpr uint16_t kTemplate = 1009;
    enum : int32_t { kAmountXItem = 100, kAmountYItem = 101 };
    FXStretchOptions(FXStretch* tool, const OSIFile* stream, int32_t offset);

    FXStretch* tool = nullptr; // kept, never used
};
