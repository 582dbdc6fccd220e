// FXCogs: turns the mesh's outline in the view into a cog: every vertex moves to or from the
// axis through the middle of the box along the frame's z by a wave ("Sinus", "Step" or
// "Triangle", the tooth count to a turn) of its angle about that axis, scaled by the centred
// amount and the mask. FXCogsOptions sets the count and shape and edits them with the amount in
// a recorded step (id, 76, the frame, shape, count, amount: 84 bytes).
#pragma once
#include "palettes/fx/FX.h"
#include "tools/fx/FXSettingsWindow.h"

class FXCogs : public FX {
public:
    static constexpr int32_t kPayloadSize = 76;

    FXCogs();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 0x01000000; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The angle of d about the axis, 0 on +x through +y up to 6.28318.
    static float Angle(float x, float y, float r);

    int32_t toothCount = 5;
    int32_t waveShape = 0;
    OSIVector3 boundsMin{}, boundsMax{};
};

// wave shape, tooth count, amount.
struct FXCogsStep : FXSettingsStep<3> {
    FXCogsStep() : FXSettingsStep(0b100) {}
};

class FXCogsOptions : public FXSettingsWindow {
public:
    static constexpr uint16_t kTemplate = 1014;
    enum : int32_t { kAmountItem = 10, kCountItem = 100, kShapeItem = 200 };
    FXCogsOptions(FXCogs* tool, const OSIFile* stream, int32_t offset);

    FXCogs* tool = nullptr;

protected:
    void ApplyToTool() override;
};
