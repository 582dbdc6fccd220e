// OSIWindow's drawing operations: fore colour, shapes, lines, strings, image copies, panel
// backgrounds, clipping and scrolling, all through the host canvas over the window's DC.
#include <algorithm>

#include "platform/host/draw/HostCanvas.h"
#include "platform/host/draw/HostFont.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIUIFonts.h"
#include "platform/windows/OSIWindow.h"

namespace {

// The fore colour is kept as 0x00BBGGRR; the canvas wants 0x00RRGGBB.
uint32_t CanvasColour(uint32_t colorref) {
    // Swaps the outer bytes and keeps green: 0x00332211 (red 0x11, green 0x22, blue 0x33) becomes
    // 0x00112233.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Parts must lie in 0 to 255; they are not masked, so a larger one would spill into the next
// channel.
uint32_t ColorRef(int r, int g, int b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

} // namespace

void OSIWindow::SetForeColor(const OSIColor& c) {
    foreColor_ = ColorRef(c.r, c.g, c.b);
}

void OSIWindow::SetForeColorFloat(float r, float g, float b) {
    foreColor_ = ColorRef(OSIFloatToByte(r), OSIFloatToByte(g), OSIFloatToByte(b));
}

// Null switches the clip off and leaves the old rectangle stored but unused. The setting lives on
// the DC, so it holds for later drawing until the next call.
void OSIWindow::ClipRect(const OSIRect* rect) {
    if (!dc_) return;
    dc_->hasUserClip = rect != nullptr;
    if (rect) dc_->userClip = {rect->left, rect->top, rect->right, rect->bottom};
}

void OSIWindow::ScrollRect(const OSIRect& rect, int32_t dh, int32_t dv) {
    if ((dh == 0 && dv == 0) || !dc_) return;
    HostCanvas canvas(dc_);
    // What the move uncovered is repainted by the next update.
    for (const OSIRect& strip : canvas.Scroll(rect, dh, dv))
        InvalRect(&strip);
}

void OSIWindow::PaintRect(const OSIRect& r) {
    if (!dc_) return;
    HostCanvas(dc_).FillRect(r, CanvasColour(foreColor_));
}

void OSIWindow::FrameRect(const OSIRect& r) {
    if (!dc_) return;
    HostCanvas(dc_).FrameRect(r, CanvasColour(foreColor_));
}

void OSIWindow::InvertRect(const OSIRect& r) {
    if (!dc_) return;
    HostCanvas(dc_).InvertRect(r);
}

void OSIWindow::PaintOval(const OSIRect& r) {
    if (!dc_) return;
    HostCanvas(dc_).FillOval(r, CanvasColour(foreColor_));
}

void OSIWindow::FrameOval(const OSIRect& r) {
    if (!dc_) return;
    HostCanvas(dc_).FrameOval(r, CanvasColour(foreColor_));
}

void OSIWindow::InvertOval(const OSIRect& r) {
    if (!dc_) return;
    HostCanvas(dc_).InvertOval(r);
}

void OSIWindow::InvertOvalFrame(const OSIRect& r) {
    if (!dc_) return;
    HostCanvas(dc_).InvertOvalFrame(r);
}

void OSIWindow::InvertCircle(int16_t h, int16_t v, int16_t radius) {
    OSIRect r;
    // Radius 5 around (20, 20) gives the rectangle 15, 15, 25, 25.
    r.Set(h - radius, v - radius, h + radius, v + radius);
    InvertOvalFrame(r);
}

void OSIWindow::DrawLine(int16_t h0, int16_t v0, int16_t h1, int16_t v1) {
    if (!dc_) return;
    HostCanvas canvas(dc_);
    const uint32_t rgb = CanvasColour(foreColor_);
    canvas.Line(h0, v0, h1, v1, rgb);
    // The line rule leaves out the last pixel; both ends belong to the line here.
    canvas.SetPixel(h0, v0, rgb);
    // With both ends set by hand, a line whose ends coincide still shows one pixel.
    canvas.SetPixel(h1, v1, rgb);
}

void OSIWindow::DrawString(int16_t h, int16_t v, const OSIString& text, int style) {
    const HostFont* font = OSIGetUIFont(style);
    if (!dc_ || !font) return;
    HostCanvas canvas(dc_);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.Chars());
    const uint32_t rgb = CanvasColour(foreColor_);
    // v is the text's top plus one: the cell starts a row above it.
    canvas.Text(h, v - 1, bytes, text.Length(), *font, rgb);
    // Style bit 2 thickens the text by drawing it again one pixel to the right; StringWidth adds
    // the matching pixel.
    if (style & 2) canvas.Text(h + 1, v - 1, bytes, text.Length(), *font, rgb);
}

int32_t OSIWindow::StringWidth(const OSIString& text, int style) {
    const HostFont* font = OSIGetUIFont(style);
    if (!font) return 0;
    const int width =
        font->TextWidth(reinterpret_cast<const uint8_t*>(text.Chars()), text.Length());
    return width + ((style & 2) ? 1 : 0);
}

void OSIWindow::DrawImage(const OSIImage* image, const OSIRect& source, const OSIRect& dest) {
    if (!dc_ || !image) return;
    // A non-null result must be paired with ReleaseDC, after the copy has finished reading its
    // surface.
    const HostCanvas* from = image->GetDC();
    if (!from) return;
    HostCanvas(dc_).StretchBlit(dest, from->Surface(), source);
    image->ReleaseDC();
}

void OSIWindow::BlitImage(const OSIImage* image, const OSIRect& source, const OSIRect& dest) {
    DrawImage(image, source, dest);
}

// Puts a corner picture of at most 32 by 32 at the top left and fills the rest with grey. A 100 by
// 50 panel gets the 32 by 32 picture, a 68 by 32 fill to its right and a 100 by 18 fill below. The
// fore colour is changed and not restored, so callers must set their own again before drawing
// more.
void OSIWindow::DrawPanel(const OSIRect& r, bool bevel) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The clamp keeps source and destination the same size, so a small panel crops the picture
    // instead of shrinking it; a negative size counts as 0.
    const int cw = std::clamp(w, 0, 32), ch = std::clamp(h, 0, 32);
    OSIRect source, dest;
    source.Set(0, 164, cw, 164 + ch);
    dest.Set(r.left, r.top, r.left + cw, r.top + ch);
    DrawImage(OSIGetControlBitmap(), source, dest);
    foreColor_ = ColorRef(60, 60, 60);
    OSIRect fill;
    fill.Set(r.left + cw, r.top, r.left + w, r.top + ch);
    PaintRect(fill);
    fill.Set(r.left, r.top + ch, r.right, r.top + h);
    PaintRect(fill);
    if (!bevel) return;
    // Light top and left edges, dark bottom and right ones. DrawLine includes both ends, hence the
    // offsets: in a 10 by 10 panel at 0, 0 the light lines run from 0 to 8 and the dark ones from
    // 1 to 9, leaving the top right and bottom left corner pixels as they were.
    foreColor_ = ColorRef(120, 120, 120);
    DrawLine(r.left, r.top, r.right - 2, r.top);
    DrawLine(r.left, r.top, r.left, r.bottom - 2);
    foreColor_ = ColorRef(20, 20, 20);
    DrawLine(r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
    DrawLine(r.right - 1, r.top + 1, r.right - 1, r.bottom - 1);
}
