// BasicMeshBrushEdit: the window that edits one recorded brush stroke of a task file: the
// settings of its header (tool, profile, depth mode, symmetry, spacing, paint colour,
// height-image settings and morph target) and, when asked, one fixed strength and one fixed
// size for every record of the stroke. It reads the step when it opens and rewrites the file,
// through a temporary file renamed over it, when the user confirms; Cancel writes nothing.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/io/OSIFile.h"
#include "platform/windows/OSIWindow.h"

class Brush;

class BasicMeshBrushEdit : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 2201;
    // The brush tools that record strokes, in the order of the tool item's menu.
    static constexpr int32_t kToolCount = 13;

    enum Item : int32_t {
        kOKItem = 0,
        kCancelItem = 1,
        kToolItem = 100,
        kDepthModeItem = 200,
        kSymmetryItem = 201,
        kSpacingItem = 202,
        kProfileItem = 300,
        kRedItem = 400,
        kGreenItem = 401,
        kBlueItem = 402,
        kColourDialogItem = 403,
        kSwatchItem = 404,
        kStrengthOnItem = 500,
        kStrengthItem = 501,
        kSizeOnItem = 510,
        kSizeItem = 511,
        kAlphaOnItem = 600, // then red, green and blue at 601 to 603
        kBrightnessItem = 604,
        kContrastItem = 605,
        kTargetItem = 700,
    };

    // The tool id at a table index, 0 outside the table; the index of an id, kToolCount for
    // an id the table lacks.
    static OSIType ToolAt(int32_t index);
    static int32_t ToolIndex(OSIType id);

    // The editor on the step at the byte offset of the file, shown; null when it cannot be
    // made or the step cannot be read (that failure is reported).
    static BasicMeshBrushEdit* Create(const OSIFile* taskFile, int32_t stepOffset);
    // Throws when the template or the brush cannot be made, or the step cannot be read.
    BasicMeshBrushEdit(const OSIFile* taskFile, int32_t stepOffset);
    // Redraws the task palette's step list; any profile editor on the edited brush closes.
    ~BasicMeshBrushEdit() override;

    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    // The step into the fields and the brush: 0, or the file's status (nothing is kept then).
    [[nodiscard]] OSIErr ReadStep();
    // The fields and the brush over the step's header, and the overrides into its records up
    // to its bEND record: 0, or the status of the failure, the file then as it was. A file
    // whose step no longer starts with the tool id and size that were read is refused with 1.
    [[nodiscard]] OSIErr WriteStep();

    // The brush whose profile the step carries; this editor's own.
    Brush& EditedBrush() { return *brush_; }

    // ---- The recorded settings as the editor holds them ----
    OSIFileSpec taskFile;
    int32_t stepOffset = 0;
    // Index into the tool table; kToolCount keeps the step's own id (`stepTool`).
    int32_t tool = 0;
    OSIType stepTool = 0;
    int32_t recordSize = 0;
    int32_t lineStroke = 0;
    int32_t depthMode = 0;
    int32_t symmetry = 0;
    float spacing = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    int32_t strengthOverride = 0;
    float overrideStrength = 0.0f;
    int32_t sizeOverride = 0;
    float overrideSize = 0.0f;
    int32_t targetSelection = 0;
    uint32_t channelMask = 0;
    float brightness = 0.0f; // recorded value x 100
    float contrast = 0.0f;   // recorded value x 100

private:
    // The field of one item from the item's value.
    void ReadItem(int32_t id);
    void ShowColour();
    void PaintSwatch();

    std::unique_ptr<Brush> brush_;
};

// The colour word of three components 0..1: each x 255, truncated, held to 0..255.
uint32_t BrushStepColourWord(float red, float green, float blue);
