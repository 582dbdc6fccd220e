// The user-interface fonts: "Arial" at the heights the code page asks for.
#include "platform/windows/OSIUIFonts.h"

#include <memory>

#include "platform/host/draw/HostFont.h"

namespace {
// Small, large, small bold-style, large bold-style.
std::unique_ptr<HostFont> gFonts[4];
} // namespace

OSIUIFontMetrics OSIUIFontMetricsFor(int codePage) {
    switch (codePage) {
    case 932:
        return {-12, -14, 128};
    case 874:
        return {-12, -14, 222};
    case 950:
        return {-12, -14, 136};
    case 949:
        // Korean gets what the other double-byte code pages get, with its own character set.
        return {-12, -14, 129};
    default:
        return {13, 15, 0};
    }
}

[[nodiscard]] OSIErr OSILoadUIFonts() {
    const OSIUIFontMetrics m = OSIUIFontMetricsFor(kOSIAnsiCodePage);
    const int heights[4] = {m.smallHeight, m.largeHeight, m.smallHeight, m.largeHeight};
    for (int i = 0; i < 4; ++i) {
        // Bold-style fonts share the plain description: the weight comes from drawing twice.
        gFonts[i] = HostFont::Create("Arial", heights[i], 400);
        if (!gFonts[i]) return kOSIErrMemory; // 257: start-up stops
    }
    return kOSINoErr;
}

void OSIFreeUIFonts() {
    for (auto& f : gFonts)
        f.reset();
}

const HostFont* OSIGetUIFont(int style) {
    // Bit 0 picks the large size, bit 1 the bold-style font of that size.
    const int index = (style & 1) + ((style & 2) ? 2 : 0);
    return gFonts[index].get();
}
