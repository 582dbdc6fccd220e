// The brush palette window: construction, drawing and the mouse (the brush set file is
// BrushSetFile.cpp).
#include "palettes/brush/BrushPalette.h"

#include <algorithm>
#include <cmath>

#include "app/workspace/WorkSpace.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPopUps.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIScreen.h"
#include "scene/document/Project.h"
#include "ui/controls/OSIControl.h"
#include "ui/popups/ModeEdit.h"
#include "ui/popups/OSIPopUpMenu.h"

namespace {

// The one palette, set at the start of construction and cleared when construction fails or the
// palette is destroyed; Get returns null outside that time.
BrushPalette* gBrushPalette = nullptr;

constexpr int32_t kCellW = Brush::kThumbWidth;
constexpr int32_t kCellH = Brush::kThumbHeight;
constexpr int32_t kDrawOrder[] = {100, 103, 101, 102, 200, 201, 202};

void SetGrey(OSIWindow& w, uint8_t g) {
    OSIColor c;
    c.Set(g, g, g);
    w.SetForeColor(c);
}

void SetWhite(OSIWindow& w) {
    SetGrey(w, 255);
}

// The top-left corner of list cell k.
OSIPoint CellCorner(const OSIRect& list, int32_t offset, int32_t k) {
    OSIPoint p;
    // Cells run left to right in two columns. With an offset of 36, cell 5 is in column 1 of row
    // 2, so its corner is at left + 54, top - 36 + 72.
    p.Set(list.left + kCellW * (k % 2), list.top - offset + kCellH * (k / 2));
    return p;
}

OSIRect CellAt(OSIPoint corner) {
    OSIRect r;
    r.Set(corner.h, corner.v, corner.h + kCellW, corner.v + kCellH);
    return r;
}

class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new BrushPalette(); }
};

} // namespace

BrushPalette* BrushPalette::Get() {
    return gBrushPalette;
}

void RegisterBrushPalette() {
    // Static because the registry is given its address, which must stay valid after this function
    // returns.
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kBrush, &maker);
}

// The brush set is loaded first so that the selection starts on its first brush. Any failure in
// the try block undoes the work and is thrown on to the caller; the brush stroke is registered
// last, once every field has its value.
BrushPalette::BrushPalette() : BasePalette(kTemplate, 0) {
    type = "BRSH"_4cc;
    gBrushPalette = this;
    try {
        PlaceDefault();
        LoadBrushes();
        brush = Brush::FirstBrush();
        keptBrush_.reset(Brush::Create());
        if (!keptBrush_) throw 0;
        // Create appends to the global list, so the palette's private brush is taken out again;
        // otherwise it would show up as an extra cell and be counted.
        keptBrush_->Unlink();
        savedBrush = keptBrush_.get();
        sheet.reset(OSILoadPicture(kSheetPicture));
        // A sheet too small for the icons and pop-ups would be read past its end: refused.
        if (!sheet || sheet->Width() < kSheetWidth || sheet->Height() < kSheetHeight) throw 0;
    } catch (...) {
        // The destructor does not run when a constructor throws, so the global list and the global
        // pointer have to be cleared by hand.
        DiscardBrushes();
        gBrushPalette = nullptr;
        throw;
    }
    BeginDraw();
    UpdateListScroll();
    EndDraw();
    inverted = 0;
    int32_t invertValue = 0;
    if (OSIControl* c = GetControl(103))
        c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &invertValue);
    strength = invertValue ? -1.0f : 1.0f;
    // A slider at 25 percent of the largest size, 200, which gives 50.
    size = 25.0f * 200.0f * 0.01f;
    spacing = 1.0f;
    tiltMode = depthMode = symmetry = lineStroke = 0;
    fixedTiltH = fixedTiltV = 0.0f;
    SetReplaying(false);
    SetBrushStroke(this);
}

// The set must be written before DiscardBrushes empties the list. The stroke is withdrawn only if
// it is still this palette, so a successor's registration is left alone.
BrushPalette::~BrushPalette() {
    if (TheBrushStroke() == this) SetBrushStroke(nullptr);
    savedBrush = nullptr;
    keptBrush_.reset();
    sheet.reset();
    SaveBrushes();
    DiscardBrushes();
    if (gBrushPalette == this) gBrushPalette = nullptr;
}

void BrushPalette::PlaceDefault() {
    PlaceTopRight();
    const OSIPoint screen = OSIGetScreenSize();
    OSIPoint extent = GetSize();
    // Its bottom meets the top of the height-image palette placed under it at the bottom right,
    // which stands raised above the desk's bottom strip.
    extent.v = int16_t(std::max(0, screen.v - 357 - BottomStripLift()));
    SizeByProgram(extent);
}

// ---- Drawing ----

int32_t BrushPalette::ScrollOffset() const {
    // Without a scroll bar the list counts as unscrolled.
    int32_t offset = 0;
    if (OSIControl* c = GetControl(1))
        c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &offset);
    return offset;
}

// Has to follow each change in the number of brushes or in the list's height. Adding one before
// halving rounds up to full rows: 15 brushes need 8 rows, or 288 pixels.
void BrushPalette::UpdateListScroll() {
    const OSIRect list = ItemRect(0);
    if (OSIControl* c = GetControl(1))
        c->SetScrollRange(list.bottom - list.top, kCellH * ((Brush::Count() + 1) / 2));
}

void BrushPalette::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    DrawBrushList();
    for (int32_t id : kDrawOrder)
        DrawItem(id);
}

// For callers outside Draw, such as a closing brush editor, which need the drawing bracket opened
// for them.
void BrushPalette::RedrawBrushList() {
    BeginDraw();
    DrawBrushList();
    EndDraw();
}

void BrushPalette::DrawBrushList() {
    const OSIRect list = ItemRect(0);
    const int32_t offset = ScrollOffset();
    ClipRect(&list);
    Brush* b = Brush::FirstBrush();
    // k counts cells, not brushes: after the last brush the loop goes on filling empty cells with
    // grey, and it ends only at the first cell that starts below the list.
    for (int32_t k = 0;; ++k) {
        const OSIRect cell = CellAt(CellCorner(list, offset, k));
        if (cell.top >= list.bottom) break;
        // Skipping hidden cells also avoids asking for their thumbnails, which are drawn on first
        // request.
        if (b && cell.bottom <= list.top) { // scrolled out above: clipped away whole
            b = b->next;
            continue;
        }
        if (!b) {
            SetGrey(*this, 160);
            PaintRect(cell);
            continue;
        }
        OSIRect source;
        source.Set(0, 0, kCellW, kCellH);
        if (b == brush) {
            OSIColor mark;
            mark.Set(255, 0, 128);
            SetForeColor(mark);
            OSIRect band;
            band.Set(cell.left, cell.top, cell.left + 2, cell.bottom);
            PaintRect(band);
            band.Set(cell.right - 2, cell.top, cell.right, cell.bottom);
            PaintRect(band);
            band.Set(cell.left, cell.top, cell.right, cell.top + 2);
            PaintRect(band);
            band.Set(cell.left, cell.bottom - 2, cell.right, cell.bottom);
            PaintRect(band);
            // The selected brush gives up 2 pixels on each side to its frame. The same margin is
            // cut from the source, so the thumbnail stays in place at its normal scale.
            source.Set(2, 2, kCellW - 2, kCellH - 2);
            OSIRect inner;
            inner.Set(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2);
            if (OSIImage* thumbnail = b->Thumbnail()) BlitImage(thumbnail, source, inner);
        } else if (OSIImage* thumbnail = b->Thumbnail()) {
            BlitImage(thumbnail, source, cell);
        }
        b = b->next;
    }
    ClipRect(nullptr);
}

// Expects a value from 0 to 1 and draws one pixel per percent: 0.25 gives a bar 25 pixels long and
// the text 25.0. MouseEvent reads the pointer with the same 8-pixel inset and 100-pixel length, so
// the two must change together.
void BrushPalette::DrawSlider(const OSIRect& r, const OSIString& label, float value) {
    DrawPanel(r, true);
    OSIRect bar;
    bar.Set(r.left + 8, r.bottom - 5, r.left + 8 + int32_t(value * 100.0f), r.bottom - 3);
    SetWhite(*this);
    PaintRect(bar);
    DrawString(int16_t(r.left + 8), int16_t(r.top + 2), label, 0);
    OSIString text;
    text.SetFloat(value * 100.0f, 1);
    DrawString(int16_t(r.right - 8 - StringWidth(text, 0)), int16_t(r.top + 2), text, 0);
}

// The column and row are pixel offsets into the sheet, not icon indices; the icon copied is 16 x
// 16.
void BrushPalette::DrawIconItem(const OSIRect& r, const OSIString& label, int32_t column,
                                int32_t row) {
    DrawPanel(r, true);
    SetWhite(*this);
    DrawString(int16_t(r.left + 8), int16_t(r.top + 2), label, 0);
    OSIRect source, dest;
    source.Set(column, row, column + 16, row + 16);
    dest.Set(r.right - 24, r.top, r.right - 8, r.top + 16);
    DrawImage(sheet.get(), source, dest);
}

void BrushPalette::DrawItem(int32_t id) {
    OSIControl* c = GetControl(id);
    if (!c) return;
    OSIRect r;
    c->GetRect(&r);
    const OSIString& label = c->GetTitle();
    switch (id) {
    case 100:
        // The slider shows the magnitude alone; the sign of the strength belongs to item 103.
        DrawSlider(r, label, std::fabs(strength));
        break;
    case 101:
        // Multiplying by 0.005 undoes the 200 of MouseEvent, so a size of 50 shows as 25.0.
        DrawSlider(r, label, size * 0.005f);
        break;
    case 102:
        DrawSlider(r, label, spacing);
        break;
    case 103:
        DrawIconItem(r, label, 48 + 16 * inverted, 464);
        break;
    case 200:
        // Clamping makes a mode outside 0 to 2 show the nearest icon instead of reading a
        // neighbouring part of the sheet.
        DrawIconItem(r, label, 16 * std::clamp(depthMode, 0, 2), 464);
        break;
    case 201:
        // Symmetry icons take two rows of the sheet, six in the first: value 8 is found at column
        // 32 of the row at 384.
        DrawIconItem(r, label, symmetry >= 6 ? 16 * (symmetry - 6) : 16 * symmetry,
                     symmetry >= 6 ? 384 : 368);
        break;
    default:
        DrawIconItem(r, label, 16 * std::clamp(tiltMode, 0, 2), 480);
        break;
    }
}

// ---- Mouse ----

void BrushPalette::RadiusCircle() {
    // The circle is inverted onto the work space, so a second call with the same radius takes it
    // away. Calls must stay paired: one at the press, two for each drag step and one at release.
    if (WorkSpace* ws = WorkSpace::GetCurrent()) ws->InvertBrushCircles(EffectiveRadius());
}

void BrushPalette::MouseEvent(OSIEvent& event) {
    // The pointer's x, less the 8-pixel inset, becomes a fraction: x = 33 gives 0.25, and
    // positions past either end stay at 0 or 1.
    const float f = float(std::clamp(event.where.h - 8, 0, 100)) * 0.01f;
    const float signedF = inverted ? -f : f;
    switch (event.what) {
    case kOSIMouseDown: {
        activeItem = -1;
        // Once one item has claimed the press, activeItem is no longer -1 and the remaining tests
        // fail, so a press acts on one item at most.
        auto hit = [&](int32_t id) { return activeItem == -1 && event.where.InRect(ItemRect(id)); };
        // The item's bottom-left corner in global coordinates, where the pop-up editors are
        // placed.
        auto anchor = [&](int32_t id) {
            const OSIRect r = ItemRect(id);
            OSIPoint p;
            p.Set(r.left, r.bottom);
            LocalToGlobal(p);
            return p;
        };
        if (hit(100)) {
            activeItem = 0;
            strength = signedF;
            DrawItem(100);
        }
        if (hit(103)) {
            // The drag branch handles only items 0 to 2, so moving the mouse after pressing this
            // switch or a pop-up item changes nothing.
            activeItem = 6;
            inverted = inverted ? 0 : 1;
            // Switching keeps the magnitude and turns the sign: 0.6 becomes -0.6 and back.
            strength = inverted ? -std::fabs(strength) : std::fabs(strength);
            DrawItem(100);
            DrawItem(103);
        }
        if (hit(101)) {
            activeItem = 1;
            size = f * 200.0f;
            DrawItem(101);
            RadiusCircle();
        }
        if (hit(102)) {
            activeItem = 2;
            spacing = f;
            DrawItem(102);
        }
        if (hit(200)) {
            activeItem = 3;
            OSIPoint p = anchor(200);
            ModeEdit::Run(&p, sheet.get(), &depthMode);
            DrawItem(200);
        }
        if (hit(201)) {
            activeItem = 3;
            NewSymmetryEdit(anchor(201), sheet.get(), &symmetry);
            DrawItem(201);
        }
        if (hit(202)) {
            activeItem = 3;
            NewTiltEdit(anchor(202), sheet.get(), &tiltMode, &fixedTiltH, &fixedTiltV);
            DrawItem(202);
        }
        break;
    }
    case kOSIMouseDragged:
        if (activeItem == 0) {
            strength = signedF;
            DrawItem(100);
        } else if (activeItem == 1) {
            // The old circle has to be removed before size changes, since the radius is worked out
            // afresh at each call.
            RadiusCircle();
            size = f * 200.0f;
            DrawItem(101);
            RadiusCircle();
        } else if (activeItem == 2) {
            spacing = f;
            DrawItem(102);
        }
        break;
    case kOSIMouseUp:
        if (activeItem == 1) RadiusCircle();
        break;
    default:
        break;
    }
}

// Message 0 is the brush list and 1 its scroll bar. A scroll needs only a redraw, because
// DrawBrushList reads the offset itself.
void BrushPalette::ControlChanged(OSIEvent& event) {
    if (event.message == 0)
        ClickBrushList(event);
    else if (event.message == 1)
        DrawBrushList();
}

// Uses the same cell geometry as DrawBrushList, so the two must stay in step. A click on an empty
// cell keeps the selection.
void BrushPalette::ClickBrushList(OSIEvent& event) {
    const OSIRect list = ItemRect(0);
    const int32_t offset = ScrollOffset();
    int32_t k = 0;
    Brush* hit = nullptr;
    for (Brush* b = Brush::FirstBrush(); b; b = b->next, ++k) {
        const OSIRect cell = CellAt(CellCorner(list, offset, k));
        if (cell.top >= list.bottom) break;
        if (event.where.InRect(cell)) {
            hit = b;
            break;
        }
    }
    if (!hit) return;
    // Selected before the menu opens, because the menu's commands act on the current brush.
    brush = hit;
    if (event.IsAltDown() || event.IsRightButton()) BrushMenu(event);
    // Redrawn after the menu, which may have added, removed or selected another brush.
    DrawBrushList();
}

void BrushPalette::BrushMenu(OSIEvent& event) {
    std::unique_ptr<OSIStringList> items(OSIStringList::Create(kMenuList));
    if (!items) return;
    OSIPoint at = event.where;
    LocalToGlobal(at);
    const int32_t choice = OSIPopUpMenu::Run(at, items.get(), 0);
    items.reset();
    switch (choice) {
    case 1:
        DuplicateBrush();
        break;
    case 2:
        DeleteBrush();
        break;
    case 0:
        if (brush) brush->OpenInfoWindow();
        break;
    default:
        break;
    }
}

void BrushPalette::DuplicateBrush() {
    // At the set limit no brush is made and the selection stays as it was.
    Brush* copy = Brush::Count() < Brush::kSetLimit ? Brush::Create() : nullptr;
    UpdateListScroll();
    if (!copy || !brush) return;
    copy->CopyProfile(*brush);
    brush = copy;
    // CopyProfile leaves the thumbnail alone, so it would still show the default profile that
    // Create gave the new brush.
    copy->RenderPreview();
}

// The last brush is never deleted, so a selection always remains. The successor is found while the
// links are intact: the next brush, or the one before when the end of the list goes. With A, B and
// C, deleting C selects B.
void BrushPalette::DeleteBrush() {
    if (!brush || Brush::Count() <= 1) return;
    Brush* successor = brush->next;
    if (!successor)
        for (Brush* b = Brush::FirstBrush(); b; b = b->next)
            if (b->next == brush) successor = b;
    delete brush;
    brush = successor;
    UpdateListScroll();
}

void BrushPalette::Resized(OSIEvent* event) {
    // The scroll range depends on the visible height of the list, so it is worked out again at a
    // new size.
    UpdateListScroll();
    BasePalette::Resized(event);
}
