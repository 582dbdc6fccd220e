// The FX list palette: placement, drawing of the rows and the press, drag and release on them.
#include "palettes/fx/FXListPalette.h"

#include "app/toolpalette/ToolPalette.h"
#include "palettes/fx/FX.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"

namespace {

FXListPalette* gFXListPalette = nullptr;

// The FX whose badge the last press hit, and whether that badge is shown inverted now.
FX* gPressedFX = nullptr;
// Inverting a badge twice restores it, so this flag must match the screen exactly; a missed update
// would leave a badge inverted.
int32_t gHighlight = 0;

constexpr int kNameStyle = 3; // larger font, bold
constexpr uint32_t kBadgeNone = 0;
constexpr uint32_t kBadgeEdit = 1;
constexpr uint32_t kBadgeColour = 2;
constexpr int16_t kSwatchInset = 3;

class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new FXListPalette(); }
};

OSIColor Grey(uint8_t level) {
    OSIColor c;
    c.Set(level, level, level);
    return c;
}

} // namespace

FXListPalette* FXListPalette::Get() {
    return gFXListPalette;
}

void RegisterFXListPalette() {
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kFXList, &maker);
}

FXListPalette::FXListPalette() : BasePalette(kTemplate, 0) {
    type = kType;
    gFXListPalette = this;
    // The press state is file-wide, not a member, so it is cleared both here and in the destructor
    // to keep a press from carrying over to another palette.
    gPressedFX = nullptr;
    gHighlight = 0;
    PlaceDefault();
}

FXListPalette::~FXListPalette() {
    if (gFXListPalette == this) gFXListPalette = nullptr;
    gPressedFX = nullptr;
    gHighlight = 0;
}

void FXListPalette::PlaceDefault() {
    OSIPoint size;
    // Counts the FX at this moment, so the list should be complete before the palette is made. Ten
    // FX give a content area of 128 x 160 px.
    size.Set(kWidth, kRowHeight * FX::Count());
    SizeByProgram(size);
    PlaceTopRight();
}

OSIRect FXListPalette::RowRect(int32_t row) {
    OSIRect r;
    // Set takes left, top, right, bottom; row 2 spans y 32 to 48.
    r.Set(0, kRowHeight * row, kWidth, kRowHeight * row + kRowHeight);
    return r;
}

OSIRect FXListPalette::NameRect(int32_t row) {
    OSIRect r = RowRect(row);
    r.right = kNameWidth;
    return r;
}

OSIRect FXListPalette::BadgeRect(int32_t row) {
    OSIRect r = RowRect(row);
    r.left = kNameWidth;
    return r;
}

uint32_t FXListPalette::BadgeKind(FX* fx) {
    // The conversion to unsigned comes before the shift, so a set top bit is not smeared into the
    // result. A word of 0x02FF0000 gives kind 2, and DrawRow takes red from its low 24 bits.
    return uint32_t(fx->HasOptions()) >> 24;
}

// The row number advances with the list walk, so hit-testing and drawing agree as long as both
// follow list order.
FX* FXListPalette::BadgeHit(OSIPoint where) {
    int32_t row = 0;
    for (FX* fx = FX::listHead; fx; fx = fx->next, ++row)
        if (BadgeKind(fx) != kBadgeNone && where.InRect(BadgeRect(row))) return fx;
    return nullptr;
}

FX* FXListPalette::NameHit(OSIPoint where) {
    int32_t row = 0;
    for (FX* fx = FX::listHead; fx; fx = fx->next, ++row)
        if (where.InRect(NameRect(row))) return fx;
    return nullptr;
}

// Compares addresses without reading through fx, so a null pointer simply gives -1. InvertBadge
// and InvalRow then do nothing, which lets Pick run when there is no current FX.
int32_t FXListPalette::RowOf(const FX* fx) {
    int32_t row = 0;
    for (FX* f = FX::listHead; f; f = f->next, ++row)
        if (f == fx) return row;
    return -1;
}

void FXListPalette::Draw(OSIEvent&) {
    int32_t row = 0;
    for (FX* fx = FX::listHead; fx; fx = fx->next, ++row)
        DrawRow(fx, row, fx == FX::current);
}

void FXListPalette::DrawRow(FX* fx, int32_t row, bool current) {
    const OSIRect r = RowRect(row);
    // The panels go down before the text and swatch, which would be covered in the other order.
    DrawPanel(NameRect(row), true);
    OSIString text;
    fx->GetName(text);
    // The current name sits 1 px right of and below the others.
    SetForeColor(Grey(current ? 255 : 160));
    DrawString(int16_t(current ? 9 : 8), int16_t(r.top + (current ? 2 : 1)), text, kNameStyle);
    const OSIRect badge = BadgeRect(row);
    DrawPanel(badge, true);
    const uint32_t word = uint32_t(fx->HasOptions());
    switch (word >> 24) {
    case kBadgeEdit:
        SetForeColor(Grey(255));
        DrawString(int16_t(kNameWidth + 5), int16_t(r.top + 2), OSIString("Edit"), kNameStyle);
        break;
    case kBadgeColour: {
        OSIColor colour;
        colour.SetPacked(word & 0xFFFFFFu);
        SetForeColor(colour);
        OSIRect swatch = badge;
        // The 32 x 16 badge leaves a 26 x 10 px swatch inside its panel.
        swatch.Inset(kSwatchInset, kSwatchInset);
        PaintRect(swatch);
        break;
    }
    default:
        break;
    }
}

void FXListPalette::InvertBadge(const FX* fx) {
    const int32_t row = RowOf(fx);
    if (row >= 0) InvertRect(BadgeRect(row));
}

void FXListPalette::InvalRow(const FX* fx) {
    const int32_t row = RowOf(fx);
    if (row < 0) return;
    const OSIRect r = RowRect(row);
    InvalRect(&r);
}

void FXListPalette::Pick(FX* fx, OSIEvent& event) {
    // The old row is invalidated before current changes, since afterwards nothing here remembers
    // which row has to lose its mark.
    InvalRow(FX::current);
    FX::current = fx;
    InvalRow(fx);
    // Repaint the two rows now, outside the dispatch's drawing bracket.
    EndDraw();
    BeginPaint();
    Draw(event);
    EndPaint();
    BeginDraw();
    // Every pick selects the proxy, also when it is the current tool already.
    if (ToolPalette* tools = ToolPalette::Get()) tools->SelectTool(Tool::FindTool(kProxyToolId));
}

// A press is followed across events through gPressedFX and gHighlight: the button going down sets
// them, dragging updates the highlight, and the release decides whether the options open.
void FXListPalette::MouseEvent(OSIEvent& event) {
    switch (event.what) {
    case kOSIMouseDown: {
        // A press that misses the badges stores null, which makes the drags and the release after
        // it do nothing here. A press on the empty badge area of an FX without options hits
        // neither test and picks nothing.
        gPressedFX = BadgeHit(event.where);
        FX* picked = gPressedFX ? gPressedFX : NameHit(event.where);
        if (picked) Pick(picked, event);
        // Inverting has to wait until Pick has repainted the rows, or the repaint would wipe the
        // highlight while gHighlight still said 1.
        if (gPressedFX) {
            gHighlight = 1;
            InvertBadge(gPressedFX);
        }
        break;
    }
    case kOSIMouseDragged:
        if (!gPressedFX) break;
        // Inverts just on a change between inside and outside; repeated drags over the badge would
        // otherwise make it flicker. Another FX's badge counts as outside.
        if (BadgeHit(event.where) == gPressedFX) {
            if (gHighlight == 0) InvertBadge(gPressedFX);
            gHighlight = 1;
        } else {
            if (gHighlight == 1) InvertBadge(gPressedFX);
            gHighlight = 0;
        }
        break;
    case kOSIMouseUp:
        if (!gPressedFX) break;
        // The badge returns to normal before OpenOptions runs, so it does not stay inverted
        // meanwhile.
        if (gHighlight == 1) InvertBadge(gPressedFX);
        gHighlight = 0;
        // Releasing elsewhere cancels the options, but the FX picked by the press remains current.
        if (BadgeHit(event.where) == gPressedFX) gPressedFX->OpenOptions();
        break;
    default:
        break;
    }
}
