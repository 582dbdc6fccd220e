// Colour control: the swatch, its hot spots and the ways a new colour reaches the owner.
#include "ui/controls/OSIControlColor.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIColorPicker.h"
#include "ui/controls/OSIPopUpServices.h"

namespace {

// The colour of the control at the last press on any colour control.
OSIFloatColor gColorAtPress{0, 0, 0};

// A swatch-sized rectangle at the given corner of the shared control bitmap.
OSIRect Tile(int left, int top) {
    OSIRect r;
    r.Set(left, top, left + OSIControlColor::kWidth, top + OSIControlColor::kHeight);
    return r;
}

// A hot spot of the swatch, relative to its top-left corner.
bool InSpot(const OSIPoint& p, const OSIRect& control, int left, int top, int right, int bottom) {
    OSIRect spot;
    spot.Set(control.left + left, control.top + top, control.left + right, control.top + bottom);
    return p.InRect(spot);
}

// Scales a packed colour by weight / 256, for weights up to 255. Each 8-bit channel times the
// weight fits in 16 bits, so blue cannot carry into red: 0x80 at weight 0x80 gives 0x40, and 0xFF
// at weight 0xFF gives 0xFE.
uint32_t Weighted(uint32_t colour, uint32_t weight) {
    // Red and blue scaled together in one product, green in another.
    const uint32_t rb = (((colour & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
    const uint32_t g = (((colour & 0x00FF00) * weight) >> 8) & 0x00FF00;
    return rb | g;
}

} // namespace

// Clearing kFocusable makes NextFocusable pass this control over. The colour words are
// thousandths, so 500 becomes 0.5.
OSIControlColor::OSIControlColor(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                 int32_t flags, int32_t red, int32_t green, int32_t blue)
    : OSIControl(owner, rect, title, flags & ~kFocusable) {
    kind_ = "COLR"_4cc;
    // Only the top-left corner of the given rectangle counts; the size is fixed to that of the
    // bitmap tiles.
    rect_.right = int16_t(rect_.left + kWidth);
    rect_.bottom = int16_t(rect_.top + kHeight);
    const float colour[3] = {float(red * 0.001), float(green * 0.001), float(blue * 0.001)};
    SetValue(kTagColor, kFormatFloat, colour);
}

OSIControlColor::~OSIControlColor() {
    OSIColorPicker* picker = picker_;
    // The picker's destructor calls back into this control, so the pointer is emptied before the
    // delete.
    picker_ = nullptr;
    delete picker;
}

// Red goes in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: bytes 255, 128 and 0 pack to
// 0xFF8000.
uint32_t OSIControlColor::Pack(const OSIFloatColor& c) {
    return uint32_t(OSIFloatToByte(c.r)) << 16 | uint32_t(OSIFloatToByte(c.g)) << 8 |
           OSIFloatToByte(c.b);
}

// Builds the target tile from the base tile plus both colours, each scaled pixel by pixel by the
// mask: its red channel weights a and its green channel weights b. All three tiles lie in the same
// image. False means that nothing was written.
bool OSIControlColor::ComposeSwatch(OSIImage* image, const OSIRect& base, const OSIRect& mask,
                                    const OSIRect& target, uint32_t a, uint32_t b) {
    if (!image || !image->GetPixels()) return false;
    const OSIRect bounds = [&] {
        OSIRect r;
        r.Set(0, 0, image->Width(), image->Height());
        return r;
    }();
    // The target sets the size for all three tiles; base and mask supply only their corners, and
    // each tile must fit in the image at that size.
    const int w = target.right - target.left, h = target.bottom - target.top;
    for (const OSIRect* r : {&base, &mask, &target})
        if (r->left < 0 || r->top < 0 || r->left + w > bounds.right || r->top + h > bounds.bottom)
            return false;
    uint32_t* pixels = image->GetPixels();
    // The stride counts pixels, since it is added to a pointer to 32-bit pixels.
    const int32_t stride = image->Stride();
    for (int y = 0; y < h; ++y) {
        const uint32_t* from = pixels + size_t(base.top + y) * stride + base.left;
        const uint32_t* weights = pixels + size_t(mask.top + y) * stride + mask.left;
        uint32_t* to = pixels + size_t(target.top + y) * stride + target.left;
        for (int x = 0; x < w; ++x) {
            const uint32_t w1 = (weights[x] >> 16) & 0xFF, w2 = (weights[x] >> 8) & 0xFF;
            // Whole pixels are added with no clamp per channel, so the artwork must keep each sum
            // within 255 or it carries into the next channel. A base of 0x20 with weight 0x60 and
            // a full channel gives 32 + 95 = 127.
            to[x] = from[x] + Weighted(a, w1) + Weighted(b, w2);
        }
    }
    return true;
}

void OSIControlColor::DrawSwatch(uint32_t first, uint32_t second) {
    // The bitmap is shared and loaded once; its target tile is scratch space for every swatch.
    auto* bitmap = const_cast<OSIImage*>(OSIGetControlBitmap());
    if (!owner_ || !ComposeSwatch(bitmap, Tile(0, 90), Tile(51, 90), Tile(0, 127), first, second))
        return;
    owner_->DrawImage(bitmap, Tile(0, 127), rect_);
}

void OSIControlColor::Draw() {
    const uint32_t packed = Pack(color_);
    DrawSwatch(packed, packed);
}

// Shows two colours in the swatch without touching color_, so the next Draw brings the control's
// own colour back.
void OSIControlColor::DrawColorPair(const OSIFloatColor* first, const OSIFloatColor* second) {
    if (!owner_ || !first || !second) return;
    owner_->BeginDraw();
    DrawSwatch(Pack(*first), Pack(*second));
    owner_->EndDraw();
}

// Drawing is closed before the owner is notified, so its handler does not run inside this
// control's drawing.
void OSIControlColor::RedrawAndNotify() {
    if (!owner_) return;
    owner_->BeginDraw();
    Draw();
    owner_->EndDraw();
    OSINotifyControlChanged(owner_, this);
}

// Acts on the press alone and then ends tracking. The swatch has three hot spots: top right opens
// the picker window, bottom left the colour dialog and bottom right the mixer. A press elsewhere
// only records the colour.
void OSIControlColor::Track(OSIEvent* e, bool* keep, bool* changed) {
    if (e->what == kOSIMouseHeld) {
        *keep = true;
        *changed = false;
        return;
    }
    *keep = *changed = false;
    if (e->what != kOSIMouseDown) return;
    gColorAtPress = color_;
    const OSIPoint p = e->where;
    if (InSpot(p, rect_, 36, 1, 51, 14)) {
        // One picker per control: a second press brings the open one forward.
        if (picker_) {
            picker_->Select();
            return;
        }
        OSIPoint at;
        at.Set(rect_.right + 4, rect_.top);
        // rect_ is in window coordinates while the picker is placed on the screen, four pixels
        // right of the swatch.
        if (owner_) owner_->LocalToGlobal(at);
        picker_ = OSIColorPicker::Create(at, owner_, this);
        if (picker_ && owner_) owner_->AddChild(picker_);
    } else if (InSpot(p, rect_, 1, 25, 16, 38)) {
        // Only a confirmed dialog is a change: a cancelled one leaves nothing to undo.
        const bool confirmed = color_.PickWithSystemDialog();
        Draw();
        // An open picker keeps its own fields and HSL copy, so it must be refreshed after the
        // colour changes elsewhere.
        if (picker_) picker_->Update();
        *changed = confirmed;
    } else if (InSpot(p, rect_, 36, 25, 51, 38)) {
        OSIPoint at;
        at.Set(rect_.left + 51, rect_.top + 25);
        if (owner_) owner_->LocalToGlobal(at);
        // The mixer works on the control itself, so whether it changed anything is judged by
        // comparing color_ with the colour saved at the press.
        OSIGetPopUpServices().RunColorMixer(this, at);
        if (picker_) picker_->Update();
        *changed = color_ != gColorAtPress;
    }
}

void OSIControlColor::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum:
    case kTagMaximum:
    case kTagValue:
        OSIControl::GetValue(tag, format, out);
        break;
    case kTagColor:
        // As an integer the colour is the packed form; otherwise out must have room for three
        // floats.
        if (format == kFormatInt) {
            *static_cast<int32_t*>(out) = int32_t(Pack(color_));
        } else {
            auto* rgb = static_cast<float*>(out);
            rgb[0] = color_.r;
            rgb[1] = color_.g;
            rgb[2] = color_.b;
        }
        break;
    default:
        break;
    }
}

// The format is ignored: in must point to three floats, even though GetValue can also give a
// packed integer. Neither the swatch nor an open picker is redrawn here.
void OSIControlColor::SetValue(int16_t tag, int16_t, const void* in) {
    if (tag != kTagColor || !in) return;
    const auto* rgb = static_cast<const float*>(in);
    color_ = {rgb[0], rgb[1], rgb[2]};
}
