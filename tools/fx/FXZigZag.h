// FXZigZag: pushes every vertex sideways in the FX frame by a wave running from the top of the
// mesh to its bottom, in proportion to its distance from the vertical centre line and to the
// centred amount. Its wave count and shape are set in FXZigZagOptions, the window that also
// edits its recorded steps (id, 76, the frame, shape, count, amount: 84 bytes).
#pragma once
#include "palettes/fx/FX.h"
#include "platform/types/OSIMatrix.h"
#include "tools/fx/FXOptionsWindow.h"

class FXZigZag : public FX {
public:
    enum Shape : int32_t { kSinus = 0, kStep = 1, kTriangle = 2 };
    static constexpr int32_t kPayloadSize = 76;

    FXZigZag();
    // Opens the options; beeps when the window cannot be made.
    int32_t OpenOptions() override;
    // The "Edit" badge of the FX list.
    int32_t HasOptions() override { return 0x01000000; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    // The step's frame, shape, count and amount for one stroke; the tool's own count and shape
    // are put back after it. A step that cannot be read, or whose frame or amount cannot be
    // used, changes nothing and answers its status.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The wave factor at a phase: any shape but sinus and step is taken as triangle.
    static float Wave(int32_t shape, float phase);
    // The name of a shape, as the task list shows it.
    static const char* ShapeName(int32_t shape);
    // "<name>   <shape>   <count>   <centred amount>" of a step whose payload after the matrix
    // is shape, count and amount (the zig-zag's and the cogs'); the stream's status (the text
    // untouched) when it cannot be read.
    [[nodiscard]] static OSIErr DescribeShapeStep(const Tool& tool, OSIFile* stream,
                                                  OSIString& text);

    int32_t waveCount = 5;
    int32_t waveShape = kSinus;
    OSIVector3 boundsMin{}, boundsMax{};
};

// The payload of a zig-zag step.
struct FXZigZagStep {
    static constexpr int32_t kPayloadSize = FXZigZag::kPayloadSize;
    OSIMatrix matrix{};
    int32_t shape = 0, count = 0;
    float amount = 0.0f;
    [[nodiscard]] OSIErr ReadPayload(OSIFile& f);
    // A usable frame and a finite amount.
    bool IsUsable() const;
    // The 12 bytes after the matrix.
    [[nodiscard]] OSIErr WriteSettings(OSIFile& f) const;
};

class FXZigZagOptions : public FXOptionsWindow {
public:
    static constexpr uint16_t kTemplate = 1005;
    enum : int32_t {
        kAmountItem = 10,
        kAmountLabelItem = 11,
        kCountItem = 100,
        kShapeItem = 200,
    };
    // The tool's options (tool given, no stream) or the editor of the step at the offset (tool
    // null). Throws when the template cannot be made or the step cannot be read (reported).
    FXZigZagOptions(FXZigZag* tool, const OSIFile* stream, int32_t offset);

    FXZigZag* tool = nullptr;
    float amount = 0.5f;
    int32_t waveCount = 0;
    int32_t waveShape = 0;

protected:
    void ApplyToTool() override;
    [[nodiscard]] OSIErr WriteStep() override;

private:
    void ReadControls();
};
