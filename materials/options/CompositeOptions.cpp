// The composite elements' options windows and the OpenOptions of their elements.
#include "materials/options/CompositeOptions.h"

#include "ui/controls/OSIControl.h"

namespace {
// Whole percents, truncated toward zero (the scaled patterns show their scale so).
int32_t WholePercent(float value) {
    const float p = value * 100.0f;
    // The bounds are the largest float below 2^31 and its negative, so the cast stays inside
    // int32_t. Anything beyond them gives 0, and so does NaN, which fails both comparisons. A
    // value of 0.379 gives 37, and -0.005 gives 0.
    return p >= -2147483520.0f && p <= 2147483520.0f ? int32_t(p) : 0;
}

// The caller names W, the window class, and E follows from the argument, so the window is created
// with the element's own type.
template <class W, class E>
void OpenWindow(E* element, int32_t depth, ShaderElementWindow* parent) {
    (void)OSICreate<W>(element, depth, parent); // the window lives until it is closed
}
} // namespace

// The element is kept twice: the base gets it as the element being edited, and composite_ keeps
// its composite type for the sub-element calls. Nothing is shown yet; the derived constructors do
// that through Open.
CompositeOptions::CompositeOptions(uint16_t templateId, SEComposite* element, int32_t depth,
                                   ShaderElementWindow* parent)
    : ShaderElementWindow(templateId, element, depth, parent), composite_(element) {}

ShaderElement** CompositeOptions::SubSlot(int32_t k) {
    // composite_ is a plain copy of the pointer, so Element() is asked first; without an element
    // there is no slot to offer.
    return Element() ? composite_->SubSlot(k) : nullptr;
}

// Call this from the body of the derived constructor, not from the CompositeOptions constructor:
// ShowParameters is virtual, and only from the derived body does the call reach the derived
// version, with element_ already set.
void CompositeOptions::Open(bool withTitle) {
    BeginDraw();
    // The element says how many sub-elements there are; the window keeps no count of its own.
    for (int32_t k = 0; k < composite_->SubCount(); ++k)
        ShowSubElement(k);
    ShowParameters();
    EndDraw();
    Present(withTitle);
}

// This element has no parameters of its own here, so the empty ShowParameters stays in force.
SE2SubsOptions::SE2SubsOptions(SE2Subs* element, int32_t depth, ShaderElementWindow* parent)
    : CompositeOptions(kTemplate2Subs, element, depth, parent) {
    Open(true);
}

SE2SubsSclOptions::SE2SubsSclOptions(SE2SubsScl* element, int32_t depth,
                                     ShaderElementWindow* parent)
    : CompositeOptions(kTemplate2SubsScl, element, depth, parent), element_(element) {
    Open(true);
}

void SE2SubsSclOptions::ShowParameters() {
    // The field shows less than the element may hold: a scale of 0.125 appears as 12. Showing it
    // does not write the shortened number back.
    SetIntValue(10, WholePercent(element_->scale));
}

// Returns true only for an id this window handles, after storing the new value; for other ids
// nothing changes.
bool SE2SubsSclOptions::ParameterChanged(int32_t id, OSIControl* control) {
    if (id != 10) return false;
    // The field is in percent and the element holds a fraction: 250 is stored as 2.5.
    element_->scale = FloatOf(control) * 0.01f;
    return true;
}

SE2SubsSclTrbOptions::SE2SubsSclTrbOptions(SE2SubsSclTrb* element, int32_t depth,
                                           ShaderElementWindow* parent)
    : CompositeOptions(kTemplate2SubsSclTrb, element, depth, parent), element_(element) {
    Open(true);
}

void SE2SubsSclTrbOptions::ShowParameters() {
    SetIntValue(10, WholePercent(element_->scale));
    SetIntValue(11, WholePercent(element_->turbulence));
}

// The ids must stay paired with those in ShowParameters: 10 is the scale and 11 the turbulence,
// both percent in the window and fractions in the element.
bool SE2SubsSclTrbOptions::ParameterChanged(int32_t id, OSIControl* control) {
    if (id == 10)
        element_->scale = FloatOf(control) * 0.01f;
    else if (id == 11)
        element_->turbulence = FloatOf(control) * 0.01f;
    else
        return false;
    return true;
}

SE3SubsOptions::SE3SubsOptions(SE3Subs* element, int32_t depth, ShaderElementWindow* parent)
    : CompositeOptions(kTemplate3Subs, element, depth, parent), element_(element) {
    Open(true);
}

void SE3SubsOptions::ShowParameters() {
    // These four keep their decimals, unlike the whole percents of the scaled patterns: a joint
    // width of 0.025 shows as 2.5.
    SetFloatValue(10, element_->scaleU * 100.0f);
    SetFloatValue(11, element_->scaleV * 100.0f);
    SetFloatValue(12, element_->jointWidth * 100.0f);
    SetFloatValue(13, element_->jointSoftness * 100.0f);
    SetIntValue(14, (element_->tileFlags & kTileAlternate) ? 1 : 0);
}

bool SE3SubsOptions::ParameterChanged(int32_t id, OSIControl* control) {
    // The order must follow the control ids from 10 up, as in ShowParameters: id 12 picks index 2,
    // the joint width.
    float* fields[] = {&element_->scaleU, &element_->scaleV, &element_->jointWidth,
                       &element_->jointSoftness};
    if (id >= 10 && id <= 13) {
        *fields[id - 10] = FloatOf(control) / 100.0f;
        return true;
    }
    if (id != 14) return false;
    // Stays 0 when there is no control to read, which then clears the flag.
    int32_t n = 0;
    if (control) control->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &n);
    // The whole word is replaced, so bits other than kTileAlternate do not survive a change of
    // this control.
    element_->tileFlags = n != 0 ? kTileAlternate : 0;
    return true;
}

SE3SubsMixOptions::SE3SubsMixOptions(SE3SubsMix* element, int32_t depth,
                                     ShaderElementWindow* parent)
    : CompositeOptions(kTemplate3SubsMix, element, depth, parent) {
    Open(true);
}

SE1SubsValOptions::SE1SubsValOptions(SE1SubsVal* element, int32_t depth,
                                     ShaderElementWindow* parent)
    : CompositeOptions(kTemplate1SubsVal, element, depth, parent), element_(element) {
    Open(true);
}

void SE1SubsValOptions::ShowParameters() {
    // Shown with decimals, so a value of 0.125 reads 12.5 and not 12.
    SetFloatValue(10, element_->value * 100.0f);
}

bool SE1SubsValOptions::ParameterChanged(int32_t id, OSIControl* control) {
    if (id != 10) return false;
    element_->value = FloatOf(control) * 0.01f;
    return true;
}

SEPIPOptions::SEPIPOptions(SEPIP* element, int32_t depth, ShaderElementWindow* parent)
    : CompositeOptions(kTemplatePIP, element, depth, parent), element_(element) {
    Open(true);
}

void SEPIPOptions::ShowParameters() {
    SetFloatValue(10, element_->left * 100.0f);
    SetFloatValue(11, element_->top * 100.0f);
    SetFloatValue(12, element_->right * 100.0f);
    SetFloatValue(13, element_->bottom * 100.0f);
}

bool SEPIPOptions::ParameterChanged(int32_t id, OSIControl* control) {
    // Same order as the ids in ShowParameters: 50 in control 12 sets the right edge to 0.5.
    float* fields[] = {&element_->left, &element_->top, &element_->right, &element_->bottom};
    // Must come before the lookup, since an id outside 10 to 13 would index outside the four
    // entries.
    if (id < 10 || id > 13) return false;
    *fields[id - 10] = FloatOf(control) * 0.01f;
    return true;
}

SEParquetOptions::SEParquetOptions(SEParquet* element, int32_t depth, ShaderElementWindow* parent)
    : CompositeOptions(kTemplateParquet, element, depth, parent), element_(element) {
    Open(true);
}

void SEParquetOptions::ShowParameters() {
    SetFloatValue(10, element_->scale * 100.0f);
    // Only the scale above is a percentage; the plank count and the two grain values are shown and
    // stored as they are.
    SetFloatValue(11, element_->plankCount);
    SetFloatValue(12, element_->grainNoise);
    SetFloatValue(13, element_->grainWave);
}

bool SEParquetOptions::ParameterChanged(int32_t id, OSIControl* control) {
    // Other ids are refused first, because the choice below takes whatever is not 10, 11 or 12 for
    // the grain wave.
    if (id < 10 || id > 13) return false;
    const float v = FloatOf(control);
    if (id == 10)
        element_->scale = v * 0.01f;
    else
        *(id == 11   ? &element_->plankCount
          : id == 12 ? &element_->grainNoise
                     : &element_->grainWave) = v;
    return true;
}

// Here and in the functions below, the element passes itself with its own class type, which is
// what the constructor of its window takes.
void SE2Subs::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    OpenWindow<SE2SubsOptions>(this, depth, parent);
}

void SE2SubsScl::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    OpenWindow<SE2SubsSclOptions>(this, depth, parent);
}

void SE2SubsSclTrb::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    OpenWindow<SE2SubsSclTrbOptions>(this, depth, parent);
}

void SE3Subs::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    OpenWindow<SE3SubsOptions>(this, depth, parent);
}

void SE3SubsMix::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    OpenWindow<SE3SubsMixOptions>(this, depth, parent);
}

void SE1SubsVal::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    OpenWindow<SE1SubsValOptions>(this, depth, parent);
}

// The picture-in-picture and parquet elements use the same helper, as their windows are
// CompositeOptions too; this needs both elements to convert to SEComposite.
void SEPIP::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    OpenWindow<SEPIPOptions>(this, depth, parent);
}

void SEParquet::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    OpenWindow<SEParquetOptions>(this, depth, parent);
}
