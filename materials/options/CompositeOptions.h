// The options windows of the composite elements (the six bases, the picture-in-picture and
// the parquet elements): one pop-up, edit button and amount per sub-element, and the base's
// parameters.
#pragma once
#include "materials/elements/CompositeElements.h"
#include "materials/elements/PIPElement.h"
#include "materials/elements/ParquetElement.h"
#include "materials/options/ShaderElementWindow.h"

// Window templates.
constexpr uint16_t kTemplate3Subs = 2000;
// Template ids must stay distinct from those in LeafOptions.h as well, where 2001, 2004 and 2011
// are in use.
constexpr uint16_t kTemplateParquet = 2003;
constexpr uint16_t kTemplate1SubsVal = 2005;
constexpr uint16_t kTemplate2SubsScl = 2006;
constexpr uint16_t kTemplate2SubsSclTrb = 2007;
constexpr uint16_t kTemplate3SubsMix = 2008;
constexpr uint16_t kTemplatePIP = 2009;
constexpr uint16_t kTemplate2Subs = 2010;

// Shared base of these windows. A derived class passes its template id up, keeps its element under
// its own type and ends its constructor with Open. If it has parameters, it overrides
// ShowParameters and ParameterChanged as a pair that must agree on control ids and units.
class CompositeOptions : public ShaderElementWindow {
protected:
    CompositeOptions(uint16_t templateId, SEComposite* element, int32_t depth,
                     ShaderElementWindow* parent);
    // The address of the element's slot k, or null when the window has no element.
    ShaderElement** SubSlot(int32_t k) override;
    // Shows every sub-element and the parameters (ShowParameters), titles and shows the window.
    void Open(bool withTitle);
    // Called by Open between BeginDraw and EndDraw; stays empty for windows that show sub-elements
    // only.
    virtual void ShowParameters() {}

    // The element the base class was given, under its composite type; not deleted here.
    SEComposite* composite_;
};

class SE2SubsOptions : public CompositeOptions {
public:
    SE2SubsOptions(SE2Subs* element, int32_t depth, ShaderElementWindow* parent);
};

// Scale (10), shown in whole percents.
class SE2SubsSclOptions : public CompositeOptions {
public:
    SE2SubsSclOptions(SE2SubsScl* element, int32_t depth, ShaderElementWindow* parent);

protected:
    void ShowParameters() override;
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    // The same object as composite_, typed so that its parameters can be reached.
    SE2SubsScl* element_;
};

// Scale (10) and turbulence (11), both shown in whole percents.
class SE2SubsSclTrbOptions : public CompositeOptions {
public:
    SE2SubsSclTrbOptions(SE2SubsSclTrb* element, int32_t depth, ShaderElementWindow* parent);

protected:
    void ShowParameters() override;
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    SE2SubsSclTrb* element_;
};

// U and V scale (10, 11), joint width and softness (12, 13), all in percent with decimals, and the
// alternate tiling switch (14).
class SE3SubsOptions : public CompositeOptions {
public:
    SE3SubsOptions(SE3Subs* element, int32_t depth, ShaderElementWindow* parent);

protected:
    void ShowParameters() override;
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    SE3Subs* element_;
};

class SE3SubsMixOptions : public CompositeOptions {
public:
    SE3SubsMixOptions(SE3SubsMix* element, int32_t depth, ShaderElementWindow* parent);
};

// The value (10), in percent with decimals.
class SE1SubsValOptions : public CompositeOptions {
public:
    SE1SubsValOptions(SE1SubsVal* element, int32_t depth, ShaderElementWindow* parent);

protected:
    void ShowParameters() override;
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    SE1SubsVal* element_;
};

// Left, top, right and bottom edges (10 to 13), in percent; the ids follow that order.
class SEPIPOptions : public CompositeOptions {
public:
    SEPIPOptions(SEPIP* element, int32_t depth, ShaderElementWindow* parent);

protected:
    void ShowParameters() override;
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    SEPIP* element_;
};

// Scale in percent (10); plank count, grain noise and grain wave (11 to 13) as plain numbers.
class SEParquetOptions : public CompositeOptions {
public:
    SEParquetOptions(SEParquet* element, int32_t depth, ShaderElementWindow* parent);

protected:
    void ShowParameters() override;
    bool ParameterChanged(int32_t id, OSIControl* control) override;
    SEParquet* element_;
};
