// The HSL mixer: the field drawn through a 16-column strip, and the live colour under the
// pointer.
#include "ui/popups/OSIColorHSLMixer.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSICreate.h"
#include "ui/controls/OSIControlColor.h"

namespace {

struct Rgb {
    int32_t r, g, b;
};

// Six sectors 43 columns wide (the last 41), so the last column stays on the magenta side.
Rgb HueColor(int32_t x) {
    const int32_t s = x / 43;
    const int32_t f = std::clamp((x - 43 * s) * 256 / 43, 0, 255);
    switch (s) {
    case 0:
        return {255, f, 0};
    case 1:
        return {255 - f, 255, 0};
    case 2:
        return {0, 255, f};
    case 3:
        return {0, 255 - f, 255};
    case 4:
        return {f, 0, 255};
    default:
        return {255, 0, 255 - f};
    }
}

uint32_t Pack(const Rgb& c) {
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

OSIRect R(int l, int t, int r, int b) {
    OSIRect rect;
    rect.Set(l, t, r, b);
    return rect;
}

} // namespace

void OSIColorHSLMixer::Run(OSIControlColor* control, OSIPoint point) {
    std::unique_ptr<OSIColorHSLMixer> mixer(OSICreate<OSIColorHSLMixer>(control, point));
    if (!mixer) return;
    (void)mixer->Track();
}

OSIColorHSLMixer::OSIColorHSLMixer(OSIControlColor* control, OSIPoint point)
    : scratch_(OSIImage::Create(kStripWidth, kHeight)), control_(control) {
    if (!scratch_ || !control_) throw 0;
    // A copy, since MouseEvent overwrites the control's own colour while start_ has to keep the
    // one from opening.
    start_ = control_->Color();
    OSIPoint size;
    size.Set(kWidth, kHeight);
    SetSize(size);
    MoveTo(point);
    Show(true);
    OSIUpdateWindow(this);
}

OSIColorHSLMixer::~OSIColorHSLMixer() = default;

// Rows from 256 down are the grey strip, where x is the level of all three channels. Above it, row
// 128 leaves the hue unchanged, row 0 raises every channel to 255 and row 255 cuts a full channel
// to 255 / 128 = 1.
uint32_t OSIColorHSLMixer::FieldPixel(int32_t x, int32_t y) {
    if (y >= kFieldHeight) return Pack({x, x, x});
    Rgb c = HueColor(x);
    auto ramp = [y](int32_t& v) {
        if (y >= 128) {
            const int32_t k = 255 - y; // darker towards the bottom
            v = v * (k + 1) / 128;
        } else {
            const int32_t k = 127 - y; // lighter towards the top
            v = v + (255 - v) * (k + 1) / 128;
        }
    };
    ramp(c.r);
    ramp(c.g);
    ramp(c.b);
    return Pack(c);
}

void OSIColorHSLMixer::Draw(OSIEvent&) {
    for (int32_t x = 0; x < kWidth; ++x) {
        // The strip is reused for each 16 columns, so it is drawn as soon as its last column is
        // filled: at x = 31 it goes to columns 16 to 32. The width has to stay a multiple of the
        // strip width, or the last columns would never be drawn.
        const int32_t column = x % kStripWidth;
        for (int32_t y = kHeight - 1; y >= 0; --y)
            scratch_->Row(y)[column] = FieldPixel(x, y);
        if (column == kStripWidth - 1)
            DrawImage(scratch_.get(), R(0, 0, kStripWidth, kHeight),
                      R(x - (kStripWidth - 1), 0, x + 1, kHeight));
    }
}

// Computes the colour from the position instead of reading a pixel back. Point (51, 102) gives hue
// 0.2, full saturation and lightness 0.6, then converted to RGB in place. When the result is
// false, *colour is left untouched.
bool OSIColorHSLMixer::ColorAt(OSIPoint p, OSIFloatColor* colour) {
    if (p.h < 0 || p.h >= kWidth || p.v < 0 || p.v >= kHeight) return false;
    if (p.v < kFieldHeight)
        *colour = {float(p.h * (1.0 / 255)), 1.0f, float((255 - p.v) * (1.0 / 255))};
    else
        *colour = {0.0f, 0.0f, float(p.h * (1.0 / 255))};
    colour->HSLToRGB();
    return true;
}

void OSIColorHSLMixer::MouseEvent(OSIEvent& event) {
    // A reference into the control, so each assignment below changes the control's colour at once.
    OSIFloatColor& colour = control_->Color();
    switch (event.what) {
    case kOSIMouseDown:
    case kOSIMouseDragged: {
        // Going back to the opening colour first means that a pointer outside the content restores
        // it.
        colour = start_;
        OSIFloatColor mixed;
        if (ColorAt(event.where, &mixed)) colour = mixed;
        control_->DrawColorPair(&start_, &colour);
        break;
    }
    case kOSIMouseUp:
        // The same colour on both sides ends the comparison with the opening colour.
        control_->DrawColorPair(&colour, &colour);
        break;
    default:
        break;
    }
}
