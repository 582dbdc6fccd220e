// The bevels every control kind draws its frame with: etched frame, sunken field frame,
// raised button face and raised box. They change only pixels and the owner's fore colour.
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"

namespace {
// The fore colour belongs to the window and stays set, so one call colours every line, rectangle
// or string drawn up to the next colour change.
void Named(OSIWindow* w, int16_t index) {
    OSIColor c;
    c.SetNamed(index);
    w->SetForeColor(c);
}

void Grey(OSIWindow* w, uint8_t value) {
    OSIColor c;
    c.Set(value, value, value);
    w->SetForeColor(c);
}

// Callers compute edges in int, and the narrowing to the window's 16-bit coordinates happens only
// here.
void Line(OSIWindow* w, int h0, int v0, int h1, int v1) {
    w->DrawLine(int16_t(h0), int16_t(v0), int16_t(h1), int16_t(v1));
}
} // namespace

void OSIControl::DrawEtchedFrame(const OSIRect& rc, int16_t gap) {
    OSIWindow* w = owner_;
    if (!w) return;
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom, g = gap;
    Named(w, 3);
    Line(w, l + 1, t + 1, l + 1, b - 3);
    Line(w, r - 1, t + 1, r - 1, b - 1);
    Line(w, l + 1, b - 1, r - 1, b - 1);
    Line(w, l + 1, t + 1, l + 6, t + 1);
    Line(w, l + 6 + g, t + 1, r - 3, t + 1);
    Named(w, 1);
    Line(w, l + 2, b - 2, r - 2, b - 2);
    Line(w, l, t, l, b - 2);
    Line(w, r - 2, t + 2, r - 2, b - 2);
    Line(w, l, t, l + 6, t);
    Line(w, l + 6 + g, t, r - 2, t);
}

void OSIControl::DrawFieldFrame(const OSIRect& rc) {
    OSIWindow* w = owner_;
    if (!w) return;
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    Named(w, 3);
    Line(w, r - 1, t + 1, r - 1, b - 1);
    Line(w, l + 1, b - 1, r - 1, b - 1);
    Named(w, 1);
    Line(w, l, t, l, b - 2);
    Line(w, l, t, r - 1, t);
}

// The outline is an eight-sided path whose corners are cut by two pixels: the top edge stops at r
// - 3 and a diagonal leads to (r - 1, t + 2). The two bevel colours lie one pixel further in.
void OSIControl::DrawButtonFrame(const OSIRect& rc) {
    OSIWindow* w = owner_;
    if (!w) return;
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    Named(w, 0);
    Line(w, l + 2, t, r - 3, t);
    Line(w, r - 3, t, r - 1, t + 2);
    Line(w, r - 1, t + 2, r - 1, b - 3);
    Line(w, r - 1, b - 3, r - 3, b - 1);
    Line(w, r - 3, b - 1, l + 2, b - 1);
    Line(w, l + 2, b - 1, l, b - 3);
    Line(w, l, b - 3, l, t + 2);
    Line(w, l, t + 2, l + 2, t);
    Named(w, 5);
    Line(w, l + 2, t + 1, r - 3, t + 1);
    Line(w, l + 1, t + 2, l + 1, b - 3);
    Named(w, 1);
    Line(w, l + 2, b - 2, r - 3, b - 2);
    Line(w, r - 2, t + 2, r - 2, b - 3);
    Named(w, 2);
    // The face starts two pixels in, so it leaves outline and bevel intact but covers everything
    // inside. A label has to be drawn after this call.
    OSIRect face = rc;
    face.Inset(2, 2);
    w->PaintRect(face);
}

void OSIControl::DrawRaisedBox(const OSIRect& rc) {
    OSIWindow* w = owner_;
    // An empty or inverted rectangle draws nothing, since its edges would fall outside it.
    if (!w || rc.left >= rc.right || rc.top >= rc.bottom) return;
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    Grey(w, 255);
    Line(w, l, t, l, b - 1);
    Grey(w, 100);
    Line(w, r - 1, t, r - 1, b - 1);
    // The order of the four edges settles the corners: where two edges share a pixel, the one
    // drawn later keeps it.
    Grey(w, 255);
    Line(w, l, t, r - 1, t);
    Grey(w, 100);
    Line(w, l, b - 1, r - 1, b - 1);
    Grey(w, 200);
    OSIRect inside = rc;
    inside.Inset(1, 1);
    w->PaintRect(inside);
}

// The copy one pixel right and down goes first, so the text at (h, v) covers it and leaves only a
// rim showing. No clip is set here; a caller with limited room sets its own.
void OSIControl::DrawEngraved(int h, int v, const OSIString& text) {
    if (!owner_) return;
    Named(owner_, 3);
    owner_->DrawString(int16_t(h + 1), int16_t(v + 1), text, 0);
    Named(owner_, 0);
    owner_->DrawString(int16_t(h), int16_t(v), text, 0);
}
