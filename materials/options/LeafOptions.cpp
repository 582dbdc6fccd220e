// The colour, time and picture texture options windows and the OpenOptions of their elements.
#include "materials/options/LeafOptions.h"

#include <cmath>

#include "materials/elements/TextureElement.h"
#include "materials/image/Image.h"
#include "platform/types/OSIColor.h"
#include "ui/controls/OSIControl.h"

// ---- Colour ----

SEColorOptions::SEColorOptions(SEColor* element, int32_t depth, ShaderElementWindow* parent)
    : ShaderElementWindow(kTemplateColor, element, depth, parent), element_(element) {
    BeginDraw();
    if (OSIControl* c = GetControl(100)) {
        const float rgb[3] = {element->colour.r, element->colour.g, element->colour.b};
        c->SetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, rgb);
    }
    EndDraw();
    Present(false);
}

bool SEColorOptions::ParameterChanged(int32_t id, OSIControl* control) {
    // The colour is read from the control itself, so without one there is nothing to take over.
    if (id != 100 || !control) return false;
    // Starts from the present colour, so a component that the control does not write keeps its
    // value.
    float rgb[3] = {element_->colour.r, element_->colour.g, element_->colour.b};
    control->GetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, rgb);
    element_->colour = {rgb[0], rgb[1], rgb[2]};
    return true;
}

// ---- Time ----

SETimeOptions::SETimeOptions(SETime* element, int32_t depth, ShaderElementWindow* parent)
    : ShaderElementWindow(kTemplateTime, element, depth, parent), element_(element) {
    BeginDraw();
    // Mode and shape are two choices in the window but share one word in the element,
    // shapeAndMode.
    SetIntValue(10, element->Mode());
    SetFloatValue(20, element->cycles);
    SetFloatValue(30, element->period);
    SetIntValue(40, element->Shape());
    SetFloatValue(50, element->low);
    SetFloatValue(51, element->high);
    EndDraw();
    Present(false);
}

bool SETimeOptions::ParameterChanged(int32_t id, OSIControl* control) {
    switch (id) {
    case 20:
        element_->cycles = FloatOf(control);
        return true;
    case 30:
        element_->period = FloatOf(control);
        return true;
    case 50:
        element_->low = FloatOf(control);
        return true;
    case 51:
        element_->high = FloatOf(control);
        return true;
    // Either choice rewrites the shared word, so both are handled together. The shape takes the
    // low bits and must stay below 1 << kTimeModeShift, or it would run into the mode. The shift
    // is done unsigned so that it stays defined up to the top bit.
    case 10:
    case 40:
        // The whole word from both choices; every other bit is cleared.
        element_->shapeAndMode = IntValue(40) | int32_t(uint32_t(IntValue(10)) << kTimeModeShift);
        return true;
    default:
        return false;
    }
}

// Turns a column into a time, the time into the element's level and the level into a row. With H =
// 50, level 0 lands on the bottom row and level 1 gives y = 48, one row below the top. The area
// must be at least one pixel wide, because the column is divided by W.
OSIPoint SETimeOptions::CurvePoint(int32_t column, const OSIRect& area) const {
    const DocumentTimes d = GetDocumentTimes();
    const int32_t W = area.right - area.left, H = area.bottom - area.top;
    // With times 0 to 10 and 100 columns, column 25 stands for 2.5. The last column drawn is W -
    // 1, so the curve stops just short of the end time.
    const float T = d.start + (d.end - d.start) * (float(column) / float(W));
    const float r = element_->LevelAt(element_->PhaseAt(T));
    float y = float(H - 2) * r;
    // Far outside the area the clip cuts it anyway; keep the number drawable.
    if (!(y > -30000.0f)) y = -30000.0f;
    // The negated test above also turns NaN into -30000, so the conversion of y to an integer is
    // defined for whatever the element returns.
    if (y > 30000.0f) y = 30000.0f;
    OSIPoint p;
    p.Set(int16_t(area.left + column), int16_t((area.bottom - 1) - int32_t(y)));
    return p;
}

void SETimeOptions::DrawExtras() {
    OSIControl* c = GetControl(100);
    // Leaves before the clip is set, so no path ends with the clip still in place.
    if (!c || !Element()) return;
    OSIRect area;
    c->GetRect(&area);
    ClipRect(&area);
    OSIColor colour;
    colour.SetNamed(2);
    SetForeColor(colour);
    PaintRect(area);
    colour.SetNamed(0);
    SetForeColor(colour);
    const int32_t W = area.right - area.left;
    // Keeps CurvePoint from dividing by a zero width.
    if (W > 0) {
        // Each segment starts at the end of the one before, so every column is worked out once: W
        // columns give W - 1 segments, and a single column draws no line.
        OSIPoint previous = CurvePoint(0, area);
        for (int32_t i = 1; i < W; ++i) {
            const OSIPoint p = CurvePoint(i, area);
            DrawLine(previous.h, previous.v, p.h, p.v);
            previous = p;
        }
    }
    ClipRect(nullptr);
}

// ---- Texture ----

SETextureOptions::SETextureOptions(SETexture* element, int32_t depth, ShaderElementWindow* parent)
    : ShaderElementWindow(kTemplateTexture, element, depth, parent), element_(element) {
    BeginDraw();
    // Scales are fractions in the element and percent in the window: 1.5 shows as 150.
    // ParameterChanged undoes this with the factor 0.01.
    SetFloatValue(11, element->scaleU * 100.0f);
    SetFloatValue(12, element->scaleV * 100.0f);
    SetIntValue(20, (element->mode & kTextureMirrorU) ? 1 : 0);
    SetIntValue(21, (element->mode & kTextureMirrorV) ? 1 : 0);
    SetIntValue(30, (element->mode & kTextureAlphaGrey) ? 1 : 0);
    SetIntValue(31, (element->mode & kTextureInvert) ? 1 : 0);
    EndDraw();
    Present(false);
}

bool SETextureOptions::ParameterChanged(int32_t id, OSIControl* control) {
    switch (id) {
    // The slot and the name are handed over together, so that PickFile changes both or neither and
    // handles the reference counts.
    case 10:
        // A cancelled choice changes nothing but still redraws.
        Image::PickFile(&element_->image, &element_->fileName);
        return true;
    case 11:
        element_->scaleU = FloatOf(control) * 0.01f;
        return true;
    case 12:
        element_->scaleV = FloatOf(control) * 0.01f;
        return true;
    // All four boxes are read again whichever one changed, so the mode matches what the window
    // shows.
    case 20:
    case 21:
    case 30:
    case 31:
        // Rebuilt from the four boxes; other bits of the mode are dropped.
        element_->mode =
            (IntValue(20) ? kTextureMirrorU : 0) | (IntValue(21) ? kTextureMirrorV : 0) |
            (IntValue(30) ? kTextureAlphaGrey : 0) | (IntValue(31) ? kTextureInvert : 0);
        return true;
    default:
        return false;
    }
}

// ---- The elements' windows ----

void SEColor::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    (void)OSICreate<SEColorOptions>(this, depth, parent);
}

void SETime::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    (void)OSICreate<SETimeOptions>(this, depth, parent);
}

// LeafOptions.h only declares SETexture, so this definition relies on the include of
// TextureElement.h above.
void SETexture::OpenOptions(int32_t depth, ShaderElementWindow* parent) {
    (void)OSICreate<SETextureOptions>(this, depth, parent);
}
