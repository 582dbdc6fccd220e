// ShaderPalette: the floating palette of the Shaders workspace. It shows the edited object's
// material as eight rows, one per channel: the element's preview swatch (pressed, it opens the
// element's options), its element pop-up, and a strength bar that shows the amount and is
// dragged to set it. Two buttons load the material from a material file and save it to one.
// It is also the material-editing host of the element options windows, owns the preview light
// and environment pictures, and refreshes its rows when the workspace asks.
#pragma once
#include <cstdint>
#include <memory>

#include "app/palette/AppPalettes.h"
#include "app/palette/BasePalette.h"
#include "materials/options/ShaderEditHost.h"
#include "platform/image/OSIImage.h"

class Shader;

class ShaderPalette final : public BasePalette, public ShaderEditHost, public ShaderChannelRows {
public:
    static constexpr uint16_t kTemplate = 116;
    static constexpr OSIType kType = "SHDR"_4cc;
    static constexpr int16_t kLightPicture = 102;
    static constexpr int16_t kEnvironmentPicture = 103;
    // Window items; row items are the base plus the channel.
    enum : int32_t {
        kLoadItem = 10,
        kSaveItem = 11,
        kBarItem = 100,
        kPopUpItem = 200,
        kSwatchItem = 300,
    };
    static constexpr int32_t kRows = 8;
    // File-type kinds of the material file's open and save dialogs.
    static constexpr uint32_t kMaterialOpenKind = 0x10000000;
    static constexpr uint32_t kMaterialSaveKind = 0x20000000;

    // Throws when the window or either picture cannot be made.
    ShaderPalette();
    ~ShaderPalette() override;

    static ShaderPalette* Get();

    void PlaceDefault() override;
    void MouseEvent(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    // Sets the pop-ups and draws the rows of the row mask from the material, in a drawing
    // bracket of its own.
    void LoadChannels() override;
    // The dialogs' halves: the material read from or written to a chosen file; a failure is
    // reported, a success clears the failure an earlier command left on the message line.
    static void LoadMaterial();
    static void SaveMaterial();

    // ---- Material-editing host ----
    Object* EditedObject() override;
    const OSIImage* ReferenceImage() override { return light_.get(); }
    void SetChannelRefreshMask(int32_t mask) override { rowMask = mask; }
    void DrawWorkspaceWindows() override;

    const OSIImage* EnvironmentPicture() const { return environment_.get(); }

    // The display range of a channel's bar: low + (high - low) x amount.
    static void DisplayRange(int32_t channel, float* low, float* high);
    // The edited object's material, or null (no Shaders workspace, no edited object, or no
    // material).
    static Shader* EditedMaterial();

    // Bit i: LoadChannels refreshes row i.
    int32_t rowMask = -1;
    // The row whose bar the last press hit, -1 for none.
    static inline int32_t pressedRow = 0;

private:
    // Swatch and bar of row i; drawing must be open.
    void DrawRow(Shader* material, int32_t row);
    // The current workspace's windows, all or all but this palette, with a full redraw.
    void RedrawWorkspace(bool skipSelf);

    std::unique_ptr<OSIImage> light_;
    std::unique_ptr<OSIImage> environment_;
    Object* dragged_ = nullptr; // the object whose undo bracket the pressed bar opened
};

// Registers the shader palette's maker with the palette set.
void RegisterShaderPalette();
