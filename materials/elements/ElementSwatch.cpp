// The element's swatch and amount bar as the shader palette and the options windows show them,
// and the element pop-up's choice turned into a new element in a slot.
#include "materials/elements/ShaderElement.h"
#include "materials/options/ShaderEditHost.h"
#include "platform/events/OSIThread.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"

// The pixel is colour + weight x reference. Without a reference image `p` stays black, and the
// paint part adds nothing.
uint32_t ShaderPreviewPixel(const ShaderElement& e, const OSIImage* reference, float u, float v) {
    OSIFloatColor c{0.0f, 0.0f, 0.0f};
    float w = 0.0f;
    e.Evaluate(&c, &w, u, v);
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (reference) reference->SampleBilinear(u, 1.0f - v, p);
    // Packed as 0xRRGGBB with the top byte zero: bytes 255, 128, 0 give 0xFF8000.
    return uint32_t(OSIFloatToByte(c.r + w * p[0])) << 16 |
           uint32_t(OSIFloatToByte(c.g + w * p[1])) << 8 | OSIFloatToByte(c.b + w * p[2]);
}

namespace {

void Line(OSIWindow* w, int h0, int v0, int h1, int v1) {
    w->DrawLine(int16_t(h0), int16_t(v0), int16_t(h1), int16_t(v1));
}

// The fill is one pixel per percent, not scaled to the control, so a full bar needs a rectangle
// 104 wide: 100 for the track and 2 at each side.
void DrawAmountBar(OSIWindow* window, const OSIRect& R, float amount, float low, float high) {
    OSIColor c;
    c.SetNamed(1);
    window->SetForeColor(c);
    Line(window, R.left, R.top, R.right - 1, R.top);
    Line(window, R.left, R.top, R.left, R.bottom - 1);
    c.SetNamed(3);
    window->SetForeColor(c);
    Line(window, R.left, R.bottom - 1, R.right - 1, R.bottom - 1);
    Line(window, R.right - 1, R.top, R.right - 1, R.bottom - 1);
    OSIRect frame = R;
    frame.Inset(1, 1);
    c.SetNamed(0);
    window->SetForeColor(c);
    window->FrameRect(frame);

    const float scaled = amount * 100.0f;
    // Written as !(scaled > 0) so that a NaN also gives 0, and capped before the conversion to
    // int, which is undefined for values out of range. An amount of 0.375 gives 37 pixels.
    const int n = !(scaled > 0.0f) ? 0 : scaled >= 100.0f ? 100 : int(scaled);
    OSIRect track = R;
    track.Inset(2, 2);
    // With n at 0 the filled part has no width, and its right edge would be drawn to the left of
    // the track.
    if (n > 0) {
        OSIRect B = track;
        B.right = int16_t(B.left + n);
        c.Set(255, 255, 255);
        window->SetForeColor(c);
        Line(window, B.left, B.top, B.left, B.bottom - 1);
        Line(window, B.left, B.top, B.right - 1, B.top);
        c.Set(100, 100, 100);
        window->SetForeColor(c);
        Line(window, B.right - 1, B.top, B.right - 1, B.bottom - 1);
        Line(window, B.left, B.bottom - 1, B.right - 1, B.bottom - 1);
        B.Inset(1, 1);
        c.Set(200, 200, 200);
        window->SetForeColor(c);
        window->PaintRect(B);
    }
    OSIRect rest = track;
    // The rest begins where the fill ends, so the two together cover the track and nothing of an
    // earlier, longer fill remains.
    rest.left = int16_t(rest.left + n);
    c.SetNamed(4);
    window->SetForeColor(c);
    window->PaintRect(rest);

    OSIString text;
    // The text maps the amount onto low to high without the clamp used for the bar: amount 0.25
    // between 0 and 10 reads 2.5.
    text.SetFloat(low + (high - low) * amount, 3);
    c.SetNamed(0);
    window->SetForeColor(c);
    const int32_t width = window->StringWidth(text, 0);
    window->DrawString(int16_t(R.left + (R.right - R.left - width) / 2),
                       int16_t(R.top + (R.bottom - R.top) / 2 - 6), text, 0);
}
} // namespace

void ShaderElement::DrawPreview(OSIWindow* window, OSIControl* swatch, OSIControl* bar, float low,
                                float high) {
    if (!window) return;
    // The image is created on first use and kept in the element; its pixels are computed again at
    // each call. If creation fails the swatch is skipped, but the bar is still drawn.
    if (swatch && !preview) preview = OSIImage::Create(32, 32);
    if (swatch && preview) {
        const OSIImage* reference = ShaderReferenceImage();
        // 0.03125 is 1/32. Row 0 takes v = 31/32 and row 31 takes v = 0, so v grows upwards in the
        // swatch.
        for (int32_t y = 0; y < 32; ++y) {
            uint32_t* row = preview->Row(y);
            for (int32_t x = 0; x < 32; ++x)
                row[x] = ShaderPreviewPixel(*this, reference, float(x) * 0.03125f,
                                            float(31 - y) * 0.03125f);
        }
        OSIRect source, dest;
        source.Set(0, 0, 32, 32);
        swatch->GetRect(&dest);
        window->DrawImage(preview, source, dest);
    }
    if (bar) {
        OSIRect r;
        bar->GetRect(&r);
        DrawAmountBar(window, r, amount, low, high);
    }
}

// On success the slot owns the new element, and the returned pointer is only a view of it;
// pointers to the old element become invalid. Null means that the slot is unchanged.
ShaderElement* ShaderElement::ReplaceFromPopUp(OSIControl* popUp, ShaderElement** slot) {
    if (!popUp || !slot || !*slot) return nullptr;
    // If GetValue stores nothing, -1 remains, and CreateByMenuIndex gives null for it.
    int32_t index = -1;
    popUp->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &index);
    // Made before the lock is taken, so creation does not hold up a render, and a failure leaves
    // the old element in place.
    ShaderElement* made = CreateByMenuIndex(index);
    if (made) {
        // A render evaluating the tree holds the scene lock around its steps: the old element
        // goes only between them.
        OSILockGlobalMutex();
        delete *slot;
        *slot = made;
        OSIUnlockGlobalMutex();
    }
    // Asks whichever element is now in the slot, so after a failed choice the pop-up goes back to
    // the entry of the old one.
    const int32_t shown = (*slot)->GetMenuIndex();
    popUp->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &shown);
    return made;
}
