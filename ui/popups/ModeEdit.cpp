// The mode chooser: three cells drawn from the picture sheet, the mode under the pointer.
#include "ui/popups/ModeEdit.h"

#include <memory>

#include "platform/events/OSIEvent.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSICreate.h"

namespace {

// Shared by Draw and MouseEvent, so the picture and the hit area of a mode coincide: cell 1 spans
// columns 32 to 64.
OSIRect Cell(int32_t i) {
    OSIRect r;
    r.Set(ModeEdit::kCell * i, 0, ModeEdit::kCell * (i + 1), ModeEdit::kCell);
    return r;
}

} // namespace

bool ModeEdit::SheetFits(const OSIImage* sheet) {
    return sheet && sheet->GetPixels() && sheet->Width() >= kSheetWidth &&
           sheet->Height() >= kSheetHeight;
}

void ModeEdit::Run(OSIPoint* point, const OSIImage* sheet, int32_t* value) {
    std::unique_ptr<ModeEdit> chooser(OSICreate<ModeEdit>(point, sheet, value));
    if (!chooser) return;
    (void)chooser->Track();
}

ModeEdit::ModeEdit(OSIPoint* point, const OSIImage* sheet, int32_t* value)
    : sheet_(sheet), value_(value) {
    // The checks come before Show, so a refused chooser never appears, and Draw can rely on both
    // pointers.
    if (!point || !value_ || !SheetFits(sheet_)) throw 0;
    choice_ = *value_;
    OSIPoint size;
    size.Set(kSheetWidth, kCell);
    SetSize(size);
    MoveTo(*point);
    Show(true);
    OSIUpdateWindow(this);
}

ModeEdit::~ModeEdit() = default;

void ModeEdit::Draw(OSIEvent&) {
    const int32_t shown = choice_ >= 0 ? choice_ : *value_;
    for (int32_t i = 0; i < kModes; ++i) {
        const OSIRect cell = Cell(i);
        OSIRect source = cell;
        // The source keeps the cell's columns and changes only its rows: from 400 for the normal
        // look, from 432 for the chosen one.
        source.Offset(0, kSheetTop + (i == shown ? kCell : 0));
        DrawImage(sheet_, source, cell);
    }
}

void ModeEdit::MouseEvent(OSIEvent& event) {
    switch (event.what) {
    case kOSIMouseDown:
    case kOSIMouseDragged: {
        // Starting from the caller's value makes leaving the cells a way back: with value 0,
        // dragging over cell 2 shows 2, and dragging off shows 0 again, which a release there
        // keeps.
        int32_t candidate = *value_;
        for (int32_t i = 0; i < kModes; ++i)
            if (event.where.InRect(Cell(i))) candidate = i;
        if (candidate != choice_) {
            choice_ = candidate;
            Draw(event);
        }
        break;
    }
    case kOSIMouseUp:
        *value_ = choice_;
        break;
    default:
        break;
    }
}
