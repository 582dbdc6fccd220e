/*
 * Forwards the workspaces' palette requests to the list in BasePalette, where single palettes are
 * found by type code, and passes channel loading to the registered rows, if there are some.
 */
#include "app/palette/AppPalettes.h"

#include "app/palette/BasePalette.h"

AppPalettes gAppPalettes;

namespace {
ShaderChannelRows* gShaderRows = nullptr;
} // namespace

void SetShaderChannelRows(ShaderChannelRows* rows) {
    gShaderRows = rows;
}

void AppPalettes::ShowPalettes(uint32_t mask) {
    BasePalette::ShowPalettes(mask);
}

void AppPalettes::LoadShaderChannels() {
    if (gShaderRows) gShaderRows->LoadChannels();
}

OSIWindow* AppPalettes::ShaderPalette() {
    return BasePalette::FindPalette("SHDR"_4cc);
}

OSIWindow* AppPalettes::TimeLinePalette() {
    return BasePalette::FindPalette("TIME"_4cc);
}
