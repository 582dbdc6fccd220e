// FXFlatten: presses the mesh onto a plane (mode 0), a cylinder about the frame's z axis (1) or
// a sphere (2) that moves in from the mesh's outside as the plain amount grows (half-way in at
// the right edge), each vertex's target scaled by its mask; vertices inside their target stay.
// FXFlattenOptions sets the mode and edits mode and amount in a recorded step (id, 72, the
// frame, mode, amount: 80 bytes).
#pragma once
#include "palettes/fx/FX.h"
#include "tools/fx/FXSettingsWindow.h"

class FXFlatten : public FX {
public:
    static constexpr int32_t kPayloadSize = 72;
    enum Mode : int32_t { kFlat = 0, kCylindric = 1, kSpheric = 2 };

    FXFlatten();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 0x01000000; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // "Flat", "Cylindric", or "Spheric" for any other mode.
    static const char* ModeName(int32_t mode);

    int32_t mode = kFlat;
    OSIVector3 boundsMin{}, boundsMax{};
    OSIVector3 centre{};
    float radius = 0.0f;
};

// mode, amount.
struct FXFlattenStep : FXSettingsStep<2> {
    FXFlattenStep() : FXSettingsStep(0b10) {}
};

class FXFlattenOptions : public FXSettingsWindow {
public:
    static constexpr uint16_t kTemplate = 1004;
    enum : int32_t { kAmountItem = 10, kModeItem = 100 };
    FXFlattenOptions(FXFlatten* tool, const OSIFile* stream, int32_t offset);

    FXFlatten* tool = nullptr;

protected:
    void ApplyToTool() override;
};
