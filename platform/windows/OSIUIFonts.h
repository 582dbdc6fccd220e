// The four user-interface fonts all program text is drawn with: small and large, each plain
// and bold-style (bold-style text is drawn twice, one pixel apart, in the same face).
#pragma once
#include "platform/types/OSITypes.h"

class HostFont;

// The program's text is Windows-1252.
constexpr int kOSIAnsiCodePage = 1252;

struct OSIUIFontMetrics {
    int smallHeight; // positive: cell height; negative: character height
    int largeHeight;
    int charset;
};
OSIUIFontMetrics OSIUIFontMetricsFor(int codePage);

// 0, or 257 when a font cannot be made (the ones made so far stay until freed).
[[nodiscard]] OSIErr OSILoadUIFonts();
void OSIFreeUIFonts();
// By text style bits: 1 large, 2 bold-style. Null before loading.
const HostFont* OSIGetUIFont(int style);
