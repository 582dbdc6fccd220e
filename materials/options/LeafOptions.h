// The options windows of the colour, time and picture texture elements.
#pragma once
#include "materials/elements/ConstantElements.h"
#include "materials/elements/TimeElement.h"
#include "materials/options/ShaderElementWindow.h"

constexpr uint16_t kTemplateColor = 2001;
constexpr uint16_t kTemplateTime = 2011;

// The colour swatch (100) edits the colour, without the amount.
class SEColorOptions : public ShaderElementWindow {
public:
    SEColorOptions(SEColor* element, int32_t depth, ShaderElementWindow* parent);

protected:
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    SEColor* element_;
};

// Mode (10) and shape (40) choices, cycles (20), period (30), low and high (50, 51), and the
// element's value drawn over the document's time range in area 100.
class SETimeOptions : public ShaderElementWindow {
public:
    SETimeOptions(SETime* element, int32_t depth, ShaderElementWindow* parent);
    void DrawExtras() override;
    // The curve's pixel in column i of the area.
    OSIPoint CurvePoint(int32_t column, const OSIRect& area) const;

protected:
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    SETime* element_;
};

class SETexture;
constexpr uint16_t kTemplateTexture = 2004;

// Choose the picture (10), U and V scale in percent (11, 12) and the mode flags: mirror in u
// and v (20, 21), alpha as grey (30), invert (31).
class SETextureOptions : public ShaderElementWindow {
public:
    SETextureOptions(SETexture* element, int32_t depth, ShaderElementWindow* parent);

protected:
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    SETexture* element_;
};
