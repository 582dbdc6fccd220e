// List control (LIST): a framed, ruled list of the rows of a string-list resource (or of rows
// its window sets), one of which the user picks by clicking. The owner scrolls it by pixel
// offsets set as values.
#pragma once
#include <memory>

#include "platform/types/OSIStringList.h"
#include "ui/controls/OSIControl.h"

class OSIControlList : public OSIControl {
public:
    // The record's third word names the string list; the height is snapped to whole rows.
    OSIControlList(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                   int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    // Tag 0 the horizontal offset, tag 1 the vertical offset, tag 2 the selected row.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Offsets scroll at once; the selected row shows at the next drawing. Tag 4 appends a row
    // (an OSIString) and null empties the list, back to the first row and no scrolling; both
    // show at the next drawing.
    void SetValue(int16_t tag, int16_t format, const void* in) override;
    // Background, ruled lines and rows of the inner area, within whatever clip is set.
    void DrawItems();

    int32_t Count() const { return items_ ? items_->Count() : 0; }
    OSIString RowText(int32_t row) const { return items_ ? items_->GetItem(row) : OSIString(); }
    // The row under a point of the window (clamped to the rows there are; -1 when
    // there are none).
    int32_t RowAt(OSIPoint where) const;
    // The rows that fit in the inner area.
    int32_t VisibleRows() const;

    static constexpr int kRowHeight = 14;

private:
    OSIRect Inner() const;
    int BandTop(int row) const;
    void DrawBand(int row);

    int16_t selected_ = 0;
    int32_t offsetH_ = 0;
    int32_t offsetV_ = 0;
    std::unique_ptr<OSIStringList> items_;
};
