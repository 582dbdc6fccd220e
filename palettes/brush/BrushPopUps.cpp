// The symmetry and tilt pop-ups of the brush palette.
#include "palettes/brush/BrushPopUps.h"

#include <cmath>
#include <memory>

#include "platform/events/OSIEvent.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "platform/types/OSIString.h"

namespace {

// Each pop-up keeps its own copy of the setting while the button is down and reaches the caller's
// variables through pointers. Presses and drags work out a candidate from the pointer position,
// change the copy and repaint what differs; the release stores the copy. The constructors check
// the pointers and the sheet before the window is sized, so drawing and tracking rely on both. The
// two functions at the ends of the sections create a pop-up, run its tracking loop and delete it.
constexpr int32_t kCell = 32;
constexpr int32_t kSymmetryTop = 96;
constexpr int32_t kHighlightShift = 128;
constexpr int32_t kDialTop = 37;

// Cells are numbered row by row from the top left: cell 7 is row 2, column 1, which gives the
// rectangle 32, 64, 64, 96.
OSIRect CellRect(int32_t i) {
    OSIRect r;
    const int32_t row = i / 3, column = i % 3;
    r.Set(kCell * column, kCell * row, kCell * (column + 1), kCell * (row + 1));
    return r;
}

void SetGrey(OSIWindow& w, uint8_t g) {
    OSIColor c;
    c.Set(g, g, g);
    w.SetForeColor(c);
}

// Each band starts two pixels above its label in TiltEdit::Draw (labels at 3, 25 and 143), so the
// three numbers here must move with the labels and with the limits in TiltEdit::MouseEvent.
int32_t BandTop(int32_t mode) {
    return mode == 0 ? 1 : (mode == 1 ? 23 : 141);
}

} // namespace

bool BrushSheetFitsPopUps(const OSIImage* sheet) {
    return sheet && sheet->GetPixels() && sheet->Width() >= kBrushSheetPopUpWidth &&
           sheet->Height() >= kBrushSheetPopUpHeight;
}

// ---- Symmetry ----

SymmetryEdit::SymmetryEdit(const OSIPoint& where, const OSIImage* sheet, int32_t* value)
    : sheet_(sheet), value_(value), highlighted_(value ? *value : 0) {
    // The initialiser list has already run, which is why it tests value itself before reading
    // through it.
    if (!value || !BrushSheetFitsPopUps(sheet)) throw 0;
    OSIPoint size;
    size.Set(96, 128);
    SetSize(size);
    OSIPoint at = where;
    MoveTo(at);
    Show(true);
    OSIUpdateWindow(this);
}

void SymmetryEdit::Draw(OSIEvent&) {
    for (int32_t i = 0; i < 12; ++i) {
        const OSIRect dest = CellRect(i);
        OSIRect source = dest;
        // The sheet repeats the pop-up's own grid, so the destination cell only has to be shifted
        // down: cell 4 starts at row 32 and is read from row 128, or from row 256 when
        // highlighted.
        source.Offset(0, kSymmetryTop + (i == highlighted_ ? kHighlightShift : 0));
        DrawImage(sheet_, source, dest);
    }
}

void SymmetryEdit::MouseEvent(OSIEvent& event) {
    switch (event.what) {
    case kOSIMouseDown:
    case kOSIMouseDragged: {
        // Starting from the caller's value means that dragging off the grid brings the old choice
        // back, and a release there changes nothing.
        int32_t candidate = *value_;
        for (int32_t i = 0; i < 12; ++i)
            if (event.where.InRect(CellRect(i))) {
                candidate = i;
                break;
            }
        if (candidate != highlighted_) {
            highlighted_ = candidate;
            Draw(event);
        }
        break;
    }
    case kOSIMouseUp:
        *value_ = highlighted_;
        break;
    default:
        break;
    }
}

void NewSymmetryEdit(const OSIPoint& where, const OSIImage* sheet, int32_t* symmetry) {
    std::unique_ptr<SymmetryEdit> popUp(OSICreate<SymmetryEdit>(where, sheet, symmetry));
    if (popUp) (void)popUp->Track();
}

// ---- Tilt ----

TiltEdit::TiltEdit(const OSIPoint& where, const OSIImage* sheet, int32_t* mode, float* horizontal,
                   float* vertical)
    : sheet_(sheet), mode_(mode), horizontal_(horizontal), vertical_(vertical) {
    if (!mode || !horizontal || !vertical || !BrushSheetFitsPopUps(sheet)) throw 0;
    currentMode_ = *mode;
    currentH_ = *horizontal;
    currentV_ = *vertical;
    OSIPoint size;
    size.Set(96, 156);
    SetSize(size);
    OSIPoint at = where;
    MoveTo(at);
    Show(true);
    OSIUpdateWindow(this);
}

// The floats are compared exactly, which works because the current values start as plain copies
// and return to the caller's values whenever the pointer leaves the bands.
int32_t TiltEdit::GetChoice() {
    return currentMode_ == *mode_ && currentH_ == *horizontal_ && currentV_ == *vertical_ ? -1 : 0;
}

void TiltEdit::InvertBand(int32_t mode) {
    OSIRect r;
    const int32_t top = BandTop(mode);
    r.Set(1, top, 95, top + 14);
    InvertRect(r);
}

void TiltEdit::DrawDial() {
    OSIRect source, dest;
    source.Set(0, 0, 96, 96);
    dest.Set(0, kDialTop, 96, kDialTop + 96);
    // Copying the whole dial also wipes the handle's former position. The area ends between the
    // second and third bands, so their inversion is left alone.
    DrawImage(sheet_, source, dest);
    // The handle is five pixels wide, so a tilt of 0, 0 puts its middle at 48, 85, the centre
    // MouseEvent measures from. A full tilt to the right moves it 45 pixels, to left edge 91.
    const int32_t left = 46 + int32_t(currentH_ * 45.0f);
    const int32_t top = 83 - int32_t(currentV_ * 45.0f);
    OSIRect handle;
    handle.Set(left, top, left + 5, top + 5);
    SetGrey(*this, 0);
    FrameRect(handle);
    handle.Set(left + 1, top + 1, left + 4, top + 4);
    OSIColor red;
    red.Set(255, 0, 0);
    SetForeColor(red);
    PaintRect(handle);
}

void TiltEdit::Draw(OSIEvent&) {
    EraseContent();
    for (int32_t y : {15, 133}) {
        SetGrey(*this, 220);
        DrawLine(5, int16_t(y + 5), 91, int16_t(y + 5));
        SetGrey(*this, 0);
        DrawLine(4, int16_t(y + 4), 90, int16_t(y + 4));
    }
    const struct {
        const char* text;
        int16_t v;
    } labels[] = {{"No tilting", 3}, {"Tilt", 25}, {"Tablet", 143}};
    for (const auto& l : labels) {
        const OSIString text(l.text);
        SetGrey(*this, 220);
        DrawString(15, int16_t(l.v + 1), text, 0);
        SetGrey(*this, 0);
        DrawString(14, l.v, text, 0);
    }
    DrawDial();
    // Inverting twice restores the pixels, so this must follow the erase and the labels and happen
    // once per drawing.
    InvertBand(currentMode_);
}

void TiltEdit::MouseEvent(OSIEvent& event) {
    switch (event.what) {
    case kOSIMouseDown:
    case kOSIMouseDragged: {
        int32_t mode = *mode_;
        float h = *horizontal_, v = *vertical_;
        const int32_t x = event.where.h, y = event.where.v;
        // Outside the columns, above the first band or below the last one, mode and direction fall
        // back to the caller's values.
        if (x < 0 || x >= 96 || y < 1) {
        } else if (y < 23) {
            mode = 0;
        } else if (y < 37) {
            mode = 1;
        } else if (y < 141) {
            mode = 1;
            const float dx = float(x - 48), dy = float(85 - y);
            const float r = std::sqrt(dx * dx + dy * dy);
            // Up to 45 pixels from the centre the tilt grows evenly; beyond that only the
            // direction counts and the length stays 1. The point 84, 37 gives dx 36, dy 48 and r
            // 60, hence 0.6 and 0.8.
            const float divisor = r < 45.0f ? 45.0f : r;
            h = dx / divisor;
            v = dy / divisor;
        } else if (y < 155) {
            mode = 2;
        }
        if (mode != currentMode_) {
            // The old band is inverted back before the mode changes, as InvertBand finds the band
            // from the mode alone.
            InvertBand(currentMode_);
            currentMode_ = mode;
            InvertBand(currentMode_);
        }
        if (h != currentH_ || v != currentV_) {
            currentH_ = h;
            currentV_ = v;
            DrawDial();
        }
        break;
    }
    case kOSIMouseUp:
        *mode_ = currentMode_;
        *horizontal_ = currentH_;
        *vertical_ = currentV_;
        break;
    default:
        break;
    }
}

void NewTiltEdit(const OSIPoint& where, const OSIImage* sheet, int32_t* mode, float* horizontal,
                 float* vertical) {
    std::unique_ptr<TiltEdit> popUp(OSICreate<TiltEdit>(where, sheet, mode, horizontal, vertical));
    if (popUp) (void)popUp->Track();
}
