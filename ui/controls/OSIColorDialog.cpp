// The colour dialog: placement, the field and strip, the number boxes, the custom colours.
#include "ui/controls/OSIColorDialog.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIScreen.h"
#include "ui/controls/OSIControl.h"

namespace {

// Runs a modal colour picker that holds the colour twice, as bytes in rgb_ and as hue, saturation
// and lightness in hsl_. An input changes one form, FromRGB or FromHSL derives the other, then
// WriteFields updates the number boxes and DrawAreas repaints. Number boxes arrive through
// ControlChanged, the field, strip and custom cells through MouseEvent. The result leaves only
// through OK, which writes to variables owned by Run, while custom colours go straight into the
// caller's array.
constexpr int kCell = 14; // custom colour cells, 8 across and 2 down

uint32_t PackedOf(const OSIColor& c) {
    return c.GetPacked();
}

// Expects red, green and blue, so an HSL value must go through HSLToRGB first.
OSIColor FromFloats(const OSIFloatColor& f) {
    OSIColor c;
    c.Set(OSIFloatToByte(f.r), OSIFloatToByte(f.g), OSIFloatToByte(f.b));
    return c;
}

} // namespace

// Keeps the caller's custom array and result pointers rather than copies, so these must outlive
// the window. The field image and both colour forms are ready before Show.
OSIColorDialogWindow::OSIColorDialogWindow(const OSIColor& start, uint32_t (&custom)[16],
                                           bool* confirmed, OSIColor* chosen)
    : OSIWindow(kTemplate, 0), custom_(custom), confirmed_(confirmed), chosen_(chosen),
      rgb_(start) {
    // Centred across the screen, with a third of the free height above it.
    const OSIRect frame = GetFrameRect();
    const OSIPoint screen = OSIGetScreenSize();
    const OSIPoint content = GetContentOrigin();
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    // The frame is placed and then shifted by the content's offset within it, because MoveTo is
    // given the content origin. On a 1280 by 960 screen a 400 by 300 frame gets its left edge at
    // 440 and its top at 220, a third of the 660 free rows.
    OSIPoint at;
    at.Set(screen.h / 2 - fw / 2 + (content.h - frame.left),
           screen.v / 3 - fh / 3 + (content.v - frame.top));
    MoveTo(at);
    MakeField();
    FromRGB();
    WriteFields(true, true);
    Show(true);
    Select();
}

OSIColorDialogWindow::~OSIColorDialogWindow() = default;

// Paints the field once, one pixel for each point of its area: hue runs across, saturation falls
// from 1 at the top to 0 at the bottom, and lightness is fixed at 0.5. Without an image DrawAreas
// leaves the field out.
void OSIColorDialogWindow::MakeField() {
    const OSIRect r = Area(kField);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The loops divide by w - 1 and h - 1, so a side of one pixel is refused too.
    if (w <= 1 || h <= 1) return;
    field_.reset(OSIImage::Create(w, h));
    if (!field_) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            OSIFloatColor c{float(x) / float(w - 1), 1.0f - float(y) / float(h - 1), 0.5f};
            c.HSLToRGB();
            // Rows are stepped by the image's stride, which need not equal its width.
            field_->GetPixels()[size_t(y) * field_->Stride() + x] = PackedOf(FromFloats(c));
        }
}

OSIRect OSIColorDialogWindow::Area(int32_t id) {
    OSIControl* c = GetControl(id);
    return c ? c->Rect() : OSIRect();
}

// hsl_ is a float colour whose r, g and b hold hue, saturation and lightness, each from 0 to 1.
void OSIColorDialogWindow::FromRGB() {
    hsl_ = {OSIByteToFloat(rgb_.r), OSIByteToFloat(rgb_.g), OSIByteToFloat(rgb_.b)};
    hsl_.RGBToHSL();
}

void OSIColorDialogWindow::FromHSL() {
    // Converts a copy, so hsl_ keeps its exact values. Deriving it back from the bytes would lose
    // the hue whenever the colour is a grey.
    OSIFloatColor c = hsl_;
    c.HSLToRGB();
    rgb_ = FromFloats(c);
}

void OSIColorDialogWindow::SetField(int32_t id, int32_t value) {
    if (OSIControl* c = GetControl(id))
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
}

// The flags choose which group of boxes is rewritten. ControlChanged passes false for the group
// the user is editing, so rounding cannot change what was just typed.
void OSIColorDialogWindow::WriteFields(bool rgb, bool hsl) {
    if (rgb) {
        SetField(kRed, rgb_.r);
        SetField(kGreen, rgb_.g);
        SetField(kBlue, rgb_.b);
    }
    if (hsl) {
        // Hue 1.0 is the same red as hue 0 and would round to 360, so the box stops at 359. Hue
        // 0.5 shows 180.
        SetField(kHue, std::min(int32_t(hsl_.r * 360.0f + 0.5f), 359));
        SetField(kSaturation, int32_t(hsl_.g * 100.0f + 0.5f));
        SetField(kLightness, int32_t(hsl_.b * 100.0f + 0.5f));
    }
}

void OSIColorDialogWindow::ControlChanged(OSIEvent& e) {
    const int32_t id = e.message;
    int32_t v = 0;
    // v stays 0 when the event carries no control.
    if (e.control) e.control->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    switch (id) {
    case kRed:
    case kGreen:
    // The clamp comes before the cast to a byte, where 256 would otherwise wrap to 0.
    case kBlue:
        (id == kRed ? rgb_.r : id == kGreen ? rgb_.g : rgb_.b) = uint8_t(std::clamp(v, 0, 255));
        FromRGB();
        WriteFields(false, true);
        break;
    case kHue:
        // Degrees become a fraction of the circle, 90 giving 0.25. Only the RGB boxes are
        // rewritten.
        hsl_.r = float(v) / 360.0f;
        FromHSL();
        WriteFields(true, false);
        break;
    case kSaturation:
    case kLightness:
        (id == kSaturation ? hsl_.g : hsl_.b) = float(v) / 100.0f;
        FromHSL();
        WriteFields(true, false);
        break;
    case kAddCustom:
        // The cells are filled in turn, and after the sixteenth the next colour replaces the
        // first. Cancel does not take these back.
        custom_[nextCustom_] = PackedOf(rgb_);
        nextCustom_ = (nextCustom_ + 1) % 16;
        break;
    case kOK:
        // The results are written before the close is posted, since Run reads them once the modal
        // loop ends. Cancel writes nothing, so confirmed stays false.
        if (confirmed_) *confirmed_ = true;
        if (chosen_) *chosen_ = rgb_;
        OSIPostCloseWindow(this);
        return;
    case kCancel:
        OSIPostCloseWindow(this);
        return;
    default:
        return;
    }
    // Reached only by the cases that changed a colour; the closing and unknown ones have returned.
    BeginDraw();
    DrawAreas();
    EndDraw();
}

// Turns a mouse position in the field or strip into HSL values. Positions outside are clamped, so
// a drag past the edge stays at the end value. In a strip 101 pixels high, 25 pixels down gives
// lightness 0.75.
void OSIColorDialogWindow::PointAt(int32_t area, OSIPoint p) {
    const OSIRect r = Area(area);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 1 || h <= 1) return;
    const float fx = std::clamp(float(p.h - r.left) / float(w - 1), 0.0f, 1.0f);
    const float fy = std::clamp(float(p.v - r.top) / float(h - 1), 0.0f, 1.0f);
    if (area == kField) {
        hsl_.r = fx;
        hsl_.g = 1.0f - fy;
    } else {
        hsl_.b = 1.0f - fy;
    }
    FromHSL();
    WriteFields(true, true);
    DrawAreas();
}

void OSIColorDialogWindow::MouseEvent(OSIEvent& e) {
    switch (e.what) {
    case kOSIMouseDown: {
        dragging_ = 0;
        // dragging_ holds the area the press began in, and 0 means none. Later drag events go to
        // that area even when the pointer has left it.
        for (int32_t area : {kField, kStrip})
            if (e.where.InRect(Area(area))) dragging_ = area;
        if (dragging_) {
            PointAt(dragging_, e.where);
            break;
        }
        const OSIRect grid = Area(kCustom);
        if (e.where.InRect(grid)) {
            // Whole divisions give row and column: 30 right and 16 down is column 2 of row 1, so
            // cell 10.
            const int i = (e.where.v - grid.top) / kCell * 8 + (e.where.h - grid.left) / kCell;
            // The area may be larger than the cells, so the index is checked before it reaches the
            // array.
            if (i >= 0 && i < 16) {
                rgb_.SetPacked(custom_[i]);
                FromRGB();
                WriteFields(true, true);
                DrawAreas();
            }
        }
        break;
    }
    case kOSIMouseDragged:
        if (dragging_) PointAt(dragging_, e.where);
        break;
    case kOSIMouseUp:
        dragging_ = 0;
        break;
    default:
        break;
    }
}

void OSIColorDialogWindow::DrawAreas() {
    OSIColor c;
    // The field with a ring at the hue and saturation chosen.
    const OSIRect field = Area(kField);
    if (field_) {
        OSIRect source;
        source.Set(0, 0, field_->Width(), field_->Height());
        DrawImage(field_.get(), source, field);
        // The reverse of PointAt, with 0.5 added to round to the nearest pixel.
        const int x = field.left + int(hsl_.r * float(field.right - field.left - 1) + 0.5f);
        const int y = field.top + int((1.0f - hsl_.g) * float(field.bottom - field.top - 1) + 0.5f);
        OSIRect ring;
        // Three pixels on either side of the centre, as the right and bottom edges are exclusive.
        ring.Set(x - 3, y - 3, x + 4, y + 4);
        // Clipping keeps a ring at the border inside the field. It must be lifted again below, or
        // the strip and swatch would not show.
        ClipRect(&field);
        c.SetNamed(0);
        SetForeColor(c);
        FrameOval(ring);
        ClipRect(nullptr);
    }
    // The strip: lightness from white at the top to black at the bottom, at this hue.
    const OSIRect strip = Area(kStrip);
    const int h = strip.bottom - strip.top;
    // The h > 1 test also guards the division by h - 1 inside the loop.
    for (int y = 0; y < h && h > 1; ++y) {
        OSIFloatColor f{hsl_.r, hsl_.g, 1.0f - float(y) / float(h - 1)};
        f.HSLToRGB();
        SetForeColor(FromFloats(f));
        OSIRect row;
        row.Set(strip.left, strip.top + y, strip.right, strip.top + y + 1);
        PaintRect(row);
    }
    if (h > 1) {
        const int y = strip.top + int((1.0f - hsl_.b) * float(h - 1) + 0.5f);
        c.SetNamed(0);
        SetForeColor(c);
        DrawLine(int16_t(strip.right + 1), int16_t(y), int16_t(strip.right + 5), int16_t(y - 4));
        DrawLine(int16_t(strip.right + 1), int16_t(y), int16_t(strip.right + 5), int16_t(y + 4));
    }
    // The chosen colour in a black frame.
    OSIRect swatch = Area(kSwatch);
    c.SetNamed(0);
    SetForeColor(c);
    FrameRect(swatch);
    swatch.Inset(1, 1);
    SetForeColor(rgb_);
    PaintRect(swatch);
    // The custom colours.
    const OSIRect grid = Area(kCustom);
    for (int i = 0; i < 16 && grid.right > grid.left; ++i) {
        OSIRect cell;
        // Cells repeat every 14 pixels but are drawn 12 wide, leaving a gap of 2. A click in the
        // gap still counts for the cell to its left or above.
        cell.Set(grid.left + i % 8 * kCell, grid.top + i / 8 * kCell,
                 grid.left + i % 8 * kCell + kCell - 2, grid.top + i / 8 * kCell + kCell - 2);
        c.SetNamed(1);
        SetForeColor(c);
        FrameRect(cell);
        cell.Inset(1, 1);
        c.SetPacked(custom_[i]);
        SetForeColor(c);
        PaintRect(cell);
    }
}

void OSIColorDialogWindow::Draw(OSIEvent&) {
    // Erasing comes first, and the areas are painted last so that the controls do not cover them.
    EraseContent();
    DrawControls();
    DrawAreas();
}

// Returns true and changes colour only after OK. The window writes to the two locals here, so it
// must be gone before this method returns.
bool OSIControlsColorDialog::Run(OSIColor& colour, uint32_t (&custom)[16]) {
    bool confirmed = false;
    OSIColor chosen = colour;
    OSIColorDialogWindow* w = OSICreate<OSIColorDialogWindow>(colour, custom, &confirmed, &chosen);
    if (!w) return false;
    gOSIEvent.RunModal(w);
    // A loop that ended without the window's own close (no desk left) takes it down here.
    if (OSIWindow::IsInList(w)) delete w;
    if (confirmed) colour = chosen;
    return confirmed;
}
