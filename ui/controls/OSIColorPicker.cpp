// Colour picker window: fields in percent, the HSL working colour and the colour areas.
#include "ui/controls/OSIColorPicker.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlColor.h"

namespace {
// Edits the colour of one colour control through six percent fields. Update fills the fields and
// hsl_ from the control, and ControlChanged writes an edited field straight into the control's own
// colour, recomputes the other colour model and has the control redraw and report. RGB therefore
// lives in the control, while hsl_ is this window's working copy. The ids must keep red, green and
// blue below kHue, because ControlChanged tells the two models apart by comparing with it.
enum : int32_t { kRed = 1, kGreen, kBlue, kHue, kSaturation, kLightness, kArea1, kArea2 };
} // namespace

OSIColorPicker* OSIColorPicker::Create(OSIPoint& at, OSIWindow* owner, OSIControlColor* control) {
    return OSICreate<OSIColorPicker>(at, owner, control);
}

OSIColorPicker::OSIColorPicker(OSIPoint& at, OSIWindow* owner, OSIControlColor* control)
    : OSIWindow(kTemplate, kCloseBox), owner_(owner), control_(control) {
    MoveTo(at);
    Show(true);
    Update();
}

OSIColorPicker::~OSIColorPicker() {
    // The control holds a pointer to this window, so it is told that the window is going. When the
    // control's destructor does the deleting, it has already emptied that pointer.
    if (control_) control_->PickerClosed();
    control_ = nullptr;
}

// Turns a fraction into percent, so 0.25 is shown as 25. A field absent from the window is
// skipped.
void OSIColorPicker::SetField(int32_t id, float fraction) {
    if (OSIControl* field = GetControl(id)) {
        const auto percent = float(double(fraction) * 100);
        field->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &percent);
    }
}

void OSIColorPicker::PaintAreas() {
    if (!control_) return;
    OSIColor c;
    // Packing first gives the areas the same 8-bit colour that the swatch is composed from.
    c.SetPacked(OSIControlColor::Pack(control_->Color()));
    SetForeColor(c);
    for (int32_t id : {kArea1, kArea2})
        if (OSIControl* area = GetControl(id)) PaintRect(area->Rect());
}

void OSIColorPicker::Update() {
    if (!control_) return;
    BeginDraw();
    const OSIFloatColor& rgb = control_->Color();
    // The conversion works in place, so afterwards hsl_.r holds hue, hsl_.g saturation and hsl_.b
    // lightness.
    hsl_ = rgb;
    hsl_.RGBToHSL();
    SetField(kRed, rgb.r);
    SetField(kGreen, rgb.g);
    SetField(kBlue, rgb.b);
    SetField(kHue, hsl_.r);
    SetField(kSaturation, hsl_.g);
    SetField(kLightness, hsl_.b);
    PaintAreas();
    EndDraw();
}

void OSIColorPicker::ControlChanged(OSIEvent& e) {
    if (!control_ || !e.control) return;
    float v = 0;
    e.control->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
    // Back from percent to the fraction the colours use: 75 becomes 0.75.
    v = float(v / 100.0);
    OSIFloatColor& rgb = control_->Color();
    switch (e.message) {
    case kRed:
        rgb.r = v;
        break;
    case kGreen:
        rgb.g = v;
        break;
    case kBlue:
        rgb.b = v;
        break;
    case kHue:
        hsl_.r = v;
        break;
    case kSaturation:
        hsl_.g = v;
        break;
    case kLightness:
        hsl_.b = v;
        break;
    default:
        // Any other id leaves before the control is redrawn or its owner notified.
        return;
    }
    // After an HSL edit only RGB is derived and rewritten. hsl_ stays as entered, so hue and
    // saturation survive a lightness of 0, where the RGB result is black and could not give them
    // back.
    if (e.message >= kHue) {
        rgb = hsl_;
        rgb.HSLToRGB();
        SetField(kRed, rgb.r);
        SetField(kGreen, rgb.g);
        SetField(kBlue, rgb.b);
    } else {
        hsl_ = rgb;
        hsl_.RGBToHSL();
        SetField(kHue, hsl_.r);
        SetField(kSaturation, hsl_.g);
        SetField(kLightness, hsl_.b);
    }
    // This draws in the owner's window and finishes there before drawing is opened in this one.
    control_->RedrawAndNotify();
    BeginDraw();
    PaintAreas();
    EndDraw();
}

void OSIColorPicker::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    // The areas come last because they are painted over the rectangles of controls that
    // DrawControls has just handled.
    PaintAreas();
}
