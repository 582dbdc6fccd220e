// FXParam0: the base of the FX whose amount is used as it is, 0 at the left edge of the view
// (no effect) to 1 at the right edge (full effect), shown as a plain percentage. Its steps are
// those of the one-amount FX; only the text and the editor window differ.
#pragma once
#include "palettes/fx/FX.h"

class FXParam0 : public FX {
public:
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The amount as shown: amount x 100.
    static float Percent(float amount);
};
