// Drawing of the image display window: the strip of controls, the image scaled into the image
// area and the grey around it.
#include <algorithm>

#include "platform/types/OSIColor.h"
#include "ui/imagewin/OSIDisplayImage.h"

namespace {
bool Fits16(int32_t v) {
    return v >= -32768 && v <= 32767;
}

// A rectangle cut to the area, so that it fits the 16-bit rectangle of the drawing calls.
OSIRect CutTo(int32_t left, int32_t top, int32_t right, int32_t bottom, const OSIRect& area) {
    OSIRect r;
    r.Set(int16_t(std::clamp<int32_t>(left, area.left, area.right)),
          int16_t(std::clamp<int32_t>(top, area.top, area.bottom)),
          int16_t(std::clamp<int32_t>(right, area.left, area.right)),
          int16_t(std::clamp<int32_t>(bottom, area.top, area.bottom)));
    return r;
}
} // namespace

void OSIDisplayImage::Draw(OSIEvent&) {
    const OSIRect a = ImageArea();
    OSIRect strip;
    strip.Set(0, 0, a.right, a.top);
    ClipRect(&strip);
    EraseContent();
    DrawControls();
    ClipRect(&a);
    const Box d = Drawn();
    DrawScaledImage(d, a);
    OSIColor grey;
    grey.Set(160, 160, 160);
    SetForeColor(grey);
    if (d.left > 0) PaintRect(CutTo(0, a.top, d.left, a.bottom, a));
    if (a.right > d.right) PaintRect(CutTo(d.right, a.top, a.right, a.bottom, a));
    if (d.top > a.top) PaintRect(CutTo(d.left, a.top, d.right, d.top, a));
    if (a.bottom > d.bottom) PaintRect(CutTo(d.left, d.bottom, d.right, a.bottom, a));
    ClipRect(nullptr);
}

void OSIDisplayImage::DrawScaledImage(const Box& d, const OSIRect& area) {
    const int32_t w = image_->Width(), h = image_->Height();
    OSIRect source, dest;
    if (Fits16(d.left) && Fits16(d.top) && Fits16(d.right) && Fits16(d.bottom)) {
        source.Set(0, 0, int16_t(w), int16_t(h));
        dest.Set(int16_t(d.left), int16_t(d.top), int16_t(d.right), int16_t(d.bottom));
        DrawImage(image_.get(), source, dest);
        return;
    }
    // Only steps above 100%, each a whole factor, pass 16 bits: draw just the source pixels
    // that reach the area, each the same k x k block as in the whole image.
    const int32_t k = std::max(1, GetZoom() / 100);
    const int32_t x0 = std::max(0, (area.left - d.left) / k);
    const int32_t y0 = std::max(0, (area.top - d.top) / k);
    const int32_t x1 = std::min(w, (area.right - d.left + k - 1) / k);
    const int32_t y1 = std::min(h, (area.bottom - d.top + k - 1) / k);
    if (x0 >= x1 || y0 >= y1) return;
    source.Set(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
    dest.Set(int16_t(d.left + x0 * k), int16_t(d.top + y0 * k), int16_t(d.left + x1 * k),
             int16_t(d.top + y1 * k));
    DrawImage(image_.get(), source, dest);
}
