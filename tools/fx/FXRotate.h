// FXRotate: turns every vertex (mask weights play no part) about the middle of the mesh's box
// in the frame: freely like a trackball while dragging (4 radians per view width, optionally
// locked to one drag direction), or by a typed angle about the frame's horizontal or vertical
// axis. Its step stores the whole turn (id, 128, the frame, the turn: 136 bytes) and has no
// editor; FXRotateOptions sets the mode, the lock, the axis and the angles.
#pragma once
#include "palettes/fx/FX.h"
#include "tools/fx/FXSettingsWindow.h"

class FXRotate : public FX {
public:
    static constexpr int32_t kPayloadSize = 128;
    enum Lock : int32_t { kNoLock = 0, kVerticalOnly = 1, kHorizontalOnly = 2 };

    FXRotate();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 0x01000000; }
    int32_t MouseDown(ToolContext* context) override;
    // The turn updated (unless replaying), then every vertex; 0 for a free drag event without
    // movement, or a turn or frame that cannot be used.
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    // The step's frame and turn for one stroke. A step that cannot be read, or whose frame or
    // turn cannot be used (not finite, not invertible, rows not of unit length), changes nothing
    // and answers its status.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // Finite, invertible, its first three rows of length 1 within 0.001.
    static bool IsRotation(const OSIMatrix& turn);

    bool replaying = false;
    int32_t mode = 0;
    int32_t lock = kNoLock;
    int32_t numericAxis = 0;
    float angleX = 0.0f, angleY = 0.0f;
    OSIMatrix rotation{};
    OSIVector3 boundsMin{}, boundsMax{};
};

// The payload of a rotate step.
struct FXRotateStep {
    static constexpr int32_t kPayloadSize = FXRotate::kPayloadSize;
    OSIMatrix matrix{};
    OSIMatrix rotation{};
    [[nodiscard]] OSIErr ReadPayload(OSIFile& f);
    bool IsUsable() const;
};

// The tool's options only: mode, lock, axis, angle X and angle Y.
class FXRotateOptions : public FXSettingsWindow {
public:
    static constexpr uint16_t kTemplate = 1002;
    enum : int32_t {
        kModeItem = 100,
        kLockItem = 200,
        kAxisItem = 300,
        kAngleXItem = 400,
        kAngleYItem = 401,
    };
    explicit FXRotateOptions(FXRotate* tool);

    FXRotate* tool = nullptr;

protected:
    void ApplyToTool() override;
};
