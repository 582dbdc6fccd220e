// FXDisplace: moves every vertex in the plane of the view by the pointer's travel since the
// press (200 units per view width or height), weighted by its mask; mirrored, the horizontal
// travel is mirrored about the mesh's vertical centre line. FXDisplaceOptions sets the mirror
// and edits it in a recorded step (id, 76, the frame, mirrored, dx, dy: 84 bytes).
#pragma once
#include "palettes/fx/FX.h"
#include "tools/fx/FXSettingsWindow.h"

class FXDisplace : public FX {
public:
    static constexpr int32_t kPayloadSize = 76;

    FXDisplace();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 0x01000000; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    // The step's frame, mirror and travel for one stroke, the tool's own mirror put back after
    // it. A step that cannot be read or used changes nothing and answers its status.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    bool replaying = false;
    OSIVector3 boundsMin{}, boundsMax{};
    int32_t mirrored = 0;
    float pressX = 0.0f, dx = 0.0f, pressY = 0.0f, dy = 0.0f;
};

// mirrored, dx, dy.
struct FXDisplaceStep : FXSettingsStep<3> {
    FXDisplaceStep() : FXSettingsStep(0b110) {}
};

class FXDisplaceOptions : public FXSettingsWindow {
public:
    static constexpr uint16_t kTemplate = 1013;
    enum : int32_t { kMirroredItem = 100 };
    // The tool's options (tool given) or the editor of the step at the offset (tool null).
    FXDisplaceOptions(FXDisplace* tool, const OSIFile* stream, int32_t offset);

    FXDisplace* tool = nullptr;

protected:
    void ApplyToTool() override;
};
