// The palette set's side of what the workspaces ask of the palettes: show them by mask and
// find the shader palette and the time line among them.
#pragma once
#include "app/workspace/WorkSpacePalettes.h"

class AppPalettes final : public WorkSpacePalettes {
public:
    void ShowPalettes(uint32_t mask) override;
    // Nothing until the shader palette is one of the set.
    void LoadShaderChannels() override {}
    OSIWindow* ShaderPalette() override;
    OSIWindow* TimeLinePalette() override;
};

// The one the program registers at start-up.
extern AppPalettes gAppPalettes;
