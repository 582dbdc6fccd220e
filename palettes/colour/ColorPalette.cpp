// The colour palette: placement, drawing, the item handler and the swatch file dialogs.
#include "palettes/colour/ColorPalette.h"

#include <cmath>

#include "app/desk/ErrorReport.h"
#include "palettes/colour/ColorSwatches.h"
#include "platform/events/OSIEvent.h"
#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSIColor.h"
#include "ui/controls/OSIControl.h"

namespace {

ColorPalette* gColorPalette = nullptr;

// The picture sizes less one, 119 and 63, appear as literal divisors in the constructor and in
// ControlChanged, so a new size here means changing those too.
constexpr int32_t kFieldWidth = 120;
constexpr int32_t kFieldHeight = 64;
constexpr int32_t kCellWidth = 10;
constexpr int32_t kCellHeight = 8;

class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new ColorPalette(); }
};

// PackedHSL returns a word with top byte 0, so the picture pixels get their full alpha here.
uint32_t Opaque(uint32_t word) {
    return 0xFF000000u | (word & 0xFFFFFFu);
}

OSIColor ColourOf(uint32_t word) {
    OSIColor c;
    c.SetPacked(word); // the top byte is not drawn
    return c;
}

} // namespace

// Both range checks come before the cast, because converting a float outside the byte's range is
// undefined. 50 percent gives 127.5 and is cut to 127.
uint8_t PercentToByte(float percent) {
    const float v = percent * 255.0f * 0.01f;
    if (!(v > 0.0f)) return 0; // negative or NaN
    if (v >= 255.0f) return 255;
    return uint8_t(v);
}

ColorPalette* ColorPalette::Get() {
    return gColorPalette;
}

void RegisterColorPalette() {
    // Static, so the address handed to the registration stays valid after this function returns.
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kColour, &maker);
}

ColorPalette::ColorPalette() : BasePalette(kTemplate, 0) {
    type = kType;
    // Column 0..119 maps to hue 0..255 and row 0..63 to lightness 255..0. Column 60 gets 60 x 255
    // / 119 = 128 in integer arithmetic, and a click on that column computes the same hue.
    field_.reset(OSIImage::Create(kFieldWidth, kFieldHeight));
    ramp_.reset(OSIImage::Create(kFieldWidth, 1));
    // Thrown before gColorPalette is set: the destructor does not run for a half-built object, so
    // nothing would clear the pointer again.
    if (!field_ || !ramp_) throw 0;
    // The pictures follow the click mappings of the item handler.
    for (int32_t y = 0; y < kFieldHeight; ++y)
        for (int32_t x = 0; x < kFieldWidth; ++x)
            field_->GetPixels()[y * field_->Stride() + x] =
                Opaque(PackedHSL(x * 255 / 119, 255, (63 - y) * 255 / 63));
    for (int32_t x = 0; x < kFieldWidth; ++x) {
        const uint8_t g = uint8_t(x * 255 / 119);
        ramp_->GetPixels()[x] = 0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | g;
    }
    gColorPalette = this;
    PlaceDefault();
    BeginDraw();
    ShowColor(0x00FF00FF, true);
    EndDraw();
    // The swatch table is global rather than part of the palette, so making a palette puts the
    // default set back over whatever the table held.
    ResetSwatches();
}

ColorPalette::~ColorPalette() {
    // Tested so that destroying an older palette leaves the pointer to a newer one alone.
    if (gColorPalette == this) gColorPalette = nullptr;
}

void ColorPalette::PlaceDefault() {
    PlaceBottomRight();
}

void ColorPalette::SetColor(uint32_t word) {
    BeginDraw();
    ShowColor(word, true);
    EndDraw();
}

// Paints straight away instead of invalidating, so callers must have a drawing bracket open.
// ReadPercentages passes false for percentages, because rewriting the fields there would replace
// what the user is typing.
void ColorPalette::ShowColor(uint32_t word, bool percentages) {
    color = word;
    SetForeColor(ColourOf(word));
    PaintRect(ItemRect(kCurrentItem));
    if (percentages) WritePercentages();
}

void ColorPalette::WritePercentages() {
    const OSIColor c = ColourOf(color);
    const uint8_t parts[3] = {c.r, c.g, c.b};
    const int32_t items[3] = {kRedItem, kGreenItem, kBlueItem};
    for (int i = 0; i < 3; ++i)
        if (OSIControl* control = GetControl(items[i])) {
            // Byte 255 shows as 100 and byte 51 as 20. The value stays a float, so most bytes show
            // a fraction.
            const float percent = float(parts[i]) * 100.0f * (1.0f / 255.0f);
            control->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &percent);
            OSIRect r;
            // The new value reaches the screen through a later redraw of the control's rectangle,
            // unlike the colour item, which is painted at once.
            InvalRect(control->GetRect(&r));
        }
}

// Rebuilds the whole colour from all three fields, whichever one changed; a missing control counts
// as 0. An entry of 150 gives byte 255 while the field keeps the 150.
void ColorPalette::ReadPercentages() {
    const int32_t items[3] = {kRedItem, kGreenItem, kBlueItem};
    uint8_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (OSIControl* control = GetControl(items[i])) {
            float percent = 0;
            control->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &percent);
            parts[i] = PercentToByte(percent);
        }
    OSIColor c;
    c.Set(parts[0], parts[1], parts[2]);
    ShowColor(c.GetPacked(), false);
}

// The message holds the item number, and h and v are the click's position inside that item. The
// cases leave by break, not return, so that the EndDraw at the bottom matches the BeginDraw.
void ColorPalette::ControlChanged(OSIEvent& event) {
    const OSIRect r = ItemRect(event.message);
    const int32_t h = event.where.h - r.left;
    const int32_t v = event.where.v - r.top;
    BeginDraw();
    switch (event.message) {
    case kFieldItem:
        // Clicks beyond the 120 x 64 mapping are ignored, which keeps hue and lightness within
        // 0..255. A click at h 60, v 0 gives hue 128 and lightness 255.
        if (h >= 0 && h < kFieldWidth && v >= 0 && v < kFieldHeight)
            ShowColor(PackedHSL(h * 255 / 119, 255, (63 - v) * 255 / 63), true);
        break;
    case kRampItem:
        // Height is not tested, since the grey depends on h alone.
        if (h >= 0 && h < kFieldWidth) {
            OSIColor c;
            const uint8_t g = uint8_t(h * 255 / 119);
            c.Set(g, g, g);
            ShowColor(c.GetPacked(), true);
        }
        break;
    case kSwatchItem:
        ClickSwatch(event);
        break;
    case kResetItem:
    case kLoadItem: {
        if (event.message == kResetItem)
            ResetSwatches();
        else
            LoadSwatches();
        // Resetting and loading change just the table, so the grid has to be invalidated to show
        // the new words.
        const OSIRect grid = ItemRect(kSwatchItem);
        InvalRect(&grid);
        break;
    }
    case kSaveItem:
        SaveSwatches();
        break;
    case kRedItem:
    case kGreenItem:
    case kBlueItem:
        ReadPercentages();
        break;
    case kDialogItem: {
        OSIColor c = ColourOf(color);
        // When the dialog gives no colour, the stored word is shown again, which also rewrites the
        // percentage fields from its bytes.
        if (c.PickWithSystemDialog())
            ShowColor(c.GetPacked(), true);
        else
            ShowColor(color, true);
        break;
    }
    default:
        break;
    }
    EndDraw();
}

// Runs inside ControlChanged's drawing bracket, which both branches rely on. A click at h 25, v 17
// falls in column 2, row 2, so index 26.
void ColorPalette::ClickSwatch(const OSIEvent& event) {
    const OSIRect r = ItemRect(kSwatchItem);
    const int32_t h = event.where.h - r.left;
    const int32_t v = event.where.v - r.top;
    // Must precede the divisions: they round toward zero, so h = -5 would otherwise land in column
    // 0.
    if (h < 0 || v < 0) return;
    const int32_t column = h / kCellWidth;
    const int32_t row = v / kCellHeight;
    // A larger grid item than the table's 12 x 12 cells: clicks past them do nothing.
    if (column >= kSwatchColumns || row >= kSwatchRows) return;
    const int32_t index = row * kSwatchColumns + column;
    // Alt stores the current colour in the cell and repaints that cell alone; a plain click takes
    // the cell's colour.
    if (event.IsAltDown()) {
        Swatches()[index] = color;
        DrawSwatch(index);
    } else {
        ShowColor(Swatches()[index], true);
    }
}

void ColorPalette::Draw(OSIEvent&) {
    // Erasing comes first and the pictures last, so neither the erase nor the controls can cover
    // them.
    EraseContent();
    DrawControls();
    // The field and ramp pictures, stretched over their items.
    const OSIRect fieldSource{0, 0, int16_t(kFieldHeight), int16_t(kFieldWidth)};
    DrawImage(field_.get(), fieldSource, ItemRect(kFieldItem));
    // The braces of an OSIRect take top, left, bottom, right, so the height of 1 stands before the
    // width.
    const OSIRect rampSource{0, 0, 1, int16_t(kFieldWidth)};
    DrawImage(ramp_.get(), rampSource, ItemRect(kRampItem));
    SetForeColor(ColourOf(color));
    PaintRect(ItemRect(kCurrentItem));
    for (int32_t i = 0; i < kSwatchCount; ++i)
        DrawSwatch(i);
}

// Index 26 is column 2, row 2, which puts the cell 20 px right of and 16 px below the grid's
// corner. Like ShowColor, it needs an open drawing bracket.
void ColorPalette::DrawSwatch(int32_t index) {
    const OSIRect grid = ItemRect(kSwatchItem);
    OSIRect cell;
    cell.left = int16_t(grid.left + index % kSwatchColumns * kCellWidth);
    cell.top = int16_t(grid.top + index / kSwatchColumns * kCellHeight);
    cell.right = int16_t(cell.left + kCellWidth);
    cell.bottom = int16_t(cell.top + kCellHeight);
    OSIColor edge;
    edge.SetNamed(5);
    SetForeColor(edge);
    DrawLine(cell.left, cell.top, cell.left, int16_t(cell.bottom - 1));
    DrawLine(cell.left, cell.top, int16_t(cell.right - 1), cell.top);
    edge.SetNamed(0);
    SetForeColor(edge);
    // The right and bottom edges run at right - 1 and bottom - 1, inside this cell, so they stay
    // clear of the neighbouring cells.
    DrawLine(int16_t(cell.right - 1), cell.top, int16_t(cell.right - 1), int16_t(cell.bottom - 1));
    DrawLine(cell.left, int16_t(cell.bottom - 1), int16_t(cell.right - 1),
             int16_t(cell.bottom - 1));
    // One pixel less on each side keeps the edge lines visible and leaves 8 x 6 px of colour.
    const OSIRect inside{int16_t(cell.top + 1), int16_t(cell.left + 1), int16_t(cell.bottom - 1),
                         int16_t(cell.right - 1)};
    SetForeColor(ColourOf(Swatches()[index]));
    PaintRect(inside);
}

// Changes the table without drawing; ControlChanged invalidates the grid afterwards. A dialog
// result other than kOSINoErr ends the command with the message line untouched.
void ColorPalette::LoadSwatches() {
    OSIFile chosen;
    PlugInRecord* accepted = nullptr;
    if (chosen.OpenDialog(PlugInsOfKind(kSwatchOpenKind), &accepted, nullptr) != kOSINoErr) return;
    // A file that cannot be read leaves the swatches as they were.
    if (const OSIErr err = ReadSwatchFile(chosen))
        ReportOpenError(err, chosen, FileKind::kSwatches);
    else
        ClearMessageLine();
}

void ColorPalette::SaveSwatches() {
    OSIFile chosen;
    PlugInRecord* type = nullptr;
    if (chosen.SaveDialog(PlugInsOfKind(kSwatchSaveKind), &type) != kOSINoErr) return;
    // A failed save leaves an old file whole.
    if (const OSIErr err = WriteSwatchFile(chosen))
        ReportSaveError(err, chosen);
    else
        ClearMessageLine();
}
