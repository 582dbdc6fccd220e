// Text drawn into an image with the user-interface fonts.
#include "platform/host/draw/HostCanvas.h"
#include "platform/image/OSIImage.h"
#include "platform/windows/OSIUIFonts.h"

// Draws text into the image's own pixels through a canvas laid over them, or nothing when the
// style has no font.
void OSIImage::DrawText(int16_t h, int16_t v, const OSIString& text, int style) {
    const HostFont* font = OSIGetUIFont(style);
    if (!font) return;
    HostCanvas canvas(HostSurface{GetPixels(), Width(), Height(), Stride()});
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.Chars());
    canvas.Text(h, v, bytes, text.Length(), *font, GetColor());
    // Style bit 2 thickens the strokes with a second pass one pixel to the right.
    if (style & 2) canvas.Text(h + 1, v, bytes, text.Length(), *font, GetColor());
}
