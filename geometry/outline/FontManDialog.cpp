// The text dialog: building, the controls' defaults, reading the settings and the flatten
// presets.
#include "geometry/outline/FontManDialog.h"

#include <stdexcept>

#include "geometry/outline/FlattenPresets.h"
#include "geometry/outline/TextOutlineFont.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIControlLayer.h"
#include "platform/windows/OSIControlLayerValues.h"

namespace {
constexpr uint16_t kTemplate = 100;
} // namespace

OSIErr FontManDialog::Create(Callback callback, void* tool, const OSIVector3& anchor) {
    (void)OSICreate<FontManDialog>(callback, tool, anchor);
    return kOSINoErr;
}

FontManDialog::FontManDialog(Callback callback, void* tool, const OSIVector3& anchor)
    : OSIWindow(kTemplate, kCloseBox), callback_(callback), tool_(tool), anchor_(anchor) {
    // The list has to be built before it is counted here and before InitControls fills the family
    // control from it.
    TextOutlineFont::BuildFamilyList();
    if (TextOutlineFont::CountFamilies() == 0) throw std::runtime_error("no TrueType family");
    InitControls();
    Show(true);
}

FontManDialog::~FontManDialog() = default;

int32_t FontManDialog::IntValue(int32_t id) const {
    return OSIControlIntValue(this, id);
}

float FontManDialog::FloatValue(int32_t id) const {
    return OSIControlFloatValue(this, id);
}

void FontManDialog::SetInt(int32_t id, int32_t value) {
    OSISetControlIntValue(this, id, value);
}

void FontManDialog::SetFloat(int32_t id, float value) {
    OSISetControlFloatValue(this, id, value);
}

void FontManDialog::GetColor(int32_t id, float* rgb) const {
    OSIControlColourValue(this, id, rgb);
}

void FontManDialog::SetColor(int32_t id, float r, float g, float b) {
    OSISetControlColourValue(this, id, r, g, b);
}

void FontManDialog::InitControls() {
    BeginDraw();
    // Preset 2 is an angle of 2.5 and a tolerance of 2.5. SetFlattenPreset writes only those two
    // fields, so the pop-up is set separately to agree with them.
    SetFlattenPreset(2);
    SetInt(kFlattenPreset, 2);
    if (OSIControl* family = GetControl(kFamily)) {
        // The items go in by family index, because GetFontName and the preview pass the control's
        // value straight to FamilyAt.
        for (int32_t i = 0; i < TextOutlineFont::CountFamilies(); ++i) {
            OSIString item("0^0#");
            item.ReplaceParam(0, TextOutlineFont::FamilyName(i));
            OSIGetControlLayer().SetValue(family, kOSIValueTitle, kOSIFormatString, &item);
        }
    }
    SetInt(kFamily, 0);
    SetFloat(kBevelSize, 2.0f);
    SetFloat(kDepth, 50.0f);
    SetColor(kFaceColor, 1.0f, 0.0f, 0.0f);
    SetColor(kBevelColor, 1.0f, 1.0f, 0.0f);
    SetColor(kSideColor, 0.0f, 0.0f, 1.0f);
    SetInt(kBevelKind, 2);
    EndDraw();
}

// A negative k is taken as the first preset. From kPresets up nothing is written, so choosing the
// pop-up's "no preset" item, 5, keeps the angle and tolerance the user typed.
void FontManDialog::SetFlattenPreset(int32_t k) {
    if (k < 0) k = 0;
    if (k >= kPresets) return;
    SetFloat(kFlattenAngle, kFlattenPresetAngle[k]);
    SetFloat(kFlattenTolerance, kFlattenPresetTolerance[k]);
}

void FontManDialog::SyncFlattenPreset() {
    // Both values must match the same preset: 5 and 5 select item 1, while 5 and 10 select item 5,
    // the one for no match.
    SetInt(kFlattenPreset,
           MatchFlattenPreset(FloatValue(kFlattenAngle), FloatValue(kFlattenTolerance)));
}

void FontManDialog::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kOK:
        // The order matters: the dialog is hidden first, the callback then reads the getters while
        // the controls still exist, and only afterwards is the close posted. Posting it, rather
        // than deleting here, keeps the object alive until this handler has returned.
        Show(false);
        if (callback_) callback_(this, tool_);
        OSIPostCloseWindow(this);
        break;
    case kCancel:
        OSIPostCloseWindow(this);
        break;
    // These are the settings the preview is drawn from. Marking its rectangle invalid is enough,
    // since Draw reads the controls afresh; a new setting that alters the outlines belongs in this
    // group.
    case kText:
    case kFamily:
    case kFillHoles:
    case kBold:
    case kItalic:
        if (OSIControl* preview = GetControl(kPreview)) {
            const OSIRect r = OSIGetControlLayer().Rect(preview);
            InvalRect(&r);
        }
        break;
    // An edit to either field moves the pop-up to the matching preset, and a choice in the pop-up
    // fills both fields below, so the three controls stay in step.
    case kFlattenAngle:
    case kFlattenTolerance:
        SyncFlattenPreset();
        break;
    case kFlattenPreset:
        if (event.control) {
            // k starts at 0, so a value that cannot be read selects the first preset instead of an
            // undefined one.
            int32_t k = 0;
            OSIGetControlLayer().GetValue(event.control, kOSIValue, kOSIFormatInt, &k);
            SetFlattenPreset(k);
        }
        break;
    default:
        break;
    }
}

TextOutlineFont* FontManDialog::GetFontName() const {
    return TextOutlineFont::FamilyAt(IntValue(kFamily));
}

OSIString FontManDialog::GetText() const {
    // If the template has no text control, the result is the string as constructed.
    OSIString text;
    if (OSIControl* c = GetControl(kText))
        OSIGetControlLayer().GetValue(c, kOSIValueTitle, kOSIFormatString, &text);
    return text;
}

uint32_t FontManDialog::GetStyleFlags() const {
    // The two check boxes are independent, so bold and italic can be set together.
    return (IntValue(kBold) ? kTextStyleBold : 0u) | (IntValue(kItalic) ? kTextStyleItalic : 0u);
}

int32_t FontManDialog::GetGroupingMode() const {
    return IntValue(kGrouping);
}

double FontManDialog::GetFlattenAngle() const {
    // The control holds degrees and the caller gets radians: 2.5 becomes about 0.0436.
    return double(FloatValue(kFlattenAngle)) * 3.14159 * (1.0 / 180.0);
}

double FontManDialog::GetFlattenTolerance() const {
    return FloatValue(kFlattenTolerance);
}

double FontManDialog::GetBevelSize() const {
    const double size = FloatValue(kBevelSize);
    // Sizes under 0.1, negative ones included, mean no bevel: 0.05 gives 0. An entered 0.1 is
    // kept, because as a float it lies slightly above the double 0.1.
    return size < 0.1 ? 0.0 : size;
}

double FontManDialog::GetDepth() const {
    return FloatValue(kDepth);
}

void FontManDialog::GetFaceColor(float* rgb) const {
    GetColor(kFaceColor, rgb);
}
void FontManDialog::GetBevelColor(float* rgb) const {
    GetColor(kBevelColor, rgb);
}
void FontManDialog::GetSideColor(float* rgb) const {
    GetColor(kSideColor, rgb);
}

int32_t FontManDialog::GetFillHoles() const {
    // Any non-zero control value is reduced to 1, so callers can rely on 0 or 1.
    return IntValue(kFillHoles) ? 1 : 0;
}

int32_t FontManDialog::GetBevelKind() const {
    return IntValue(kBevelKind);
}
