// The palette set's side of what the workspaces ask of the palettes: show them by mask, find
// the shader palette and the time line among them, and have the shader palette follow the
// edited object.
#pragma once
#include "app/workspace/WorkSpacePalettes.h"

// The shader palette's rows; the palette registers itself while it exists.
class ShaderChannelRows {
public:
    virtual ~ShaderChannelRows() = default;
    // Shows the rows of its refresh mask from the edited object's material.
    virtual void LoadChannels() = 0;
};
// Registration (null removes; not owned).
void SetShaderChannelRows(ShaderChannelRows* rows);

class AppPalettes final : public WorkSpacePalettes {
public:
    void ShowPalettes(uint32_t mask) override;
    // Nothing while no shader palette is registered.
    void LoadShaderChannels() override;
    OSIWindow* ShaderPalette() override;
    OSIWindow* TimeLinePalette() override;
};

// The one the program registers at start-up.
extern AppPalettes gAppPalettes;
