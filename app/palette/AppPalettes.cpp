#include "app/palette/AppPalettes.h"

#include "app/palette/BasePalette.h"

AppPalettes gAppPalettes;

void AppPalettes::ShowPalettes(uint32_t mask) {
    BasePalette::ShowPalettes(mask);
}

OSIWindow* AppPalettes::ShaderPalette() {
    return BasePalette::FindPalette("SHDR"_4cc);
}

OSIWindow* AppPalettes::TimeLinePalette() {
    return BasePalette::FindPalette("TIME"_4cc);
}
