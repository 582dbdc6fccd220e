// FXParamColor: the base of the colour FX, which blend a pattern colour into the vertex colours
// by a weight each leaf computes per vertex (its pattern x the mask x the amount). It holds the
// pattern colour (white at start-up, shown as the FX list's swatch), commits the colours with
// undo and records, replays, describes and edits the steps (id, 72, the frame, the amount and
// the colour: 80 bytes). FXParamColorEdit is both its options window and its step editor.
#pragma once
#include "platform/types/OSIMatrix.h"
#include "tools/fx/FXOptionsWindow.h"
#include "tools/fx/FXParam.h"

class FXParamColor : public FX {
public:
    static constexpr int32_t kPayloadSize = 72;

    FXParamColor();
    // Opens the options; beeps when the window cannot be made.
    int32_t OpenOptions() override;
    // The swatch badge of the FX list: never 0, also for black.
    int32_t HasOptions() override { return int32_t(0x02000000u | (patternColor & 0xFFFFFFu)); }
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    // The step's frame, amount and colour for one stroke; the tool's colour and the colour
    // palette's are put back after it. A step that cannot be read, or whose frame or amount
    // cannot be used, changes nothing and answers its status.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The saved colour of every vertex of the context's object blended towards the pattern
    // colour by weight(i, vertex); nothing for a frame that cannot be used. The quick-redraw
    // result word.
    template <class Weight> int32_t Paint(ToolContext* context, Weight&& weight);

    uint32_t patternColor = 0x00FFFFFFu;
    uint32_t savedColor = 0;

private:
    // A usable frame and an object to paint.
    static bool CanPaint(const ToolContext* context);
};

// The payload of a colour step.
struct FXColorStep {
    static constexpr int32_t kPayloadSize = FXParamColor::kPayloadSize;
    OSIMatrix matrix{};
    float amount = 0.0f;
    uint32_t colour = 0;
    [[nodiscard]] OSIErr ReadPayload(OSIFile& f);
    // A usable frame and a finite amount.
    bool IsUsable() const;
    [[nodiscard]] OSIErr Write(OSIFile& f) const;
};

class FXParamColorEdit : public FXOptionsWindow {
public:
    static constexpr uint16_t kTemplate = 1008;
    enum : int32_t {
        kAmountItem = 100,
        kAmountLabelItem = 101,
        kSwatchItem = 200,
        kRedItem = 201,
        kGreenItem = 202,
        kBlueItem = 203,
        kPickItem = 204,
    };
    // The tool's options (tool given, no file) or the editor of the step at the offset (tool
    // null). Throws when the template cannot be made or the step cannot be read (reported).
    FXParamColorEdit(FXParamColor* tool, const OSIFile* taskFile, int32_t stepOffset,
                     const OSIString& title);
    // Also redraws the FX list, whose swatch shows the tool's colour.
    ~FXParamColorEdit() override;

    void Draw(OSIEvent& event) override;

    // The colour as a word: each float x 255 truncated and held to 0..255.
    uint32_t ColorWord() const;

    FXParamColor* tool = nullptr;
    OSIMatrix matrix{};
    float amount = 0.0f; // x 100 while the window is open
    float color[3] = {1.0f, 1.0f, 1.0f};

protected:
    void ApplyToTool() override;
    [[nodiscard]] OSIErr WriteStep() override;
    void Changed(int32_t id) override;

private:
    void ShowPercentages();
    void PaintSwatch();
};

template <class Weight> int32_t FXParamColor::Paint(ToolContext* c, Weight&& weight) {
    if (!CanPaint(c)) return 0;
    uint32_t i = 0;
    for (MeshVertex* v = c->object->vertices; v; v = v->next, ++i)
        v->colour = fxleaf::BlendToward(v->savedColour, patternColor, weight(i, v));
    return kToolRedrawOthers | kToolRedrawQuick;
}
