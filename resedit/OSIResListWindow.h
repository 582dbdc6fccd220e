// The base of the resource editor's list windows: a scrolling table of 14-pixel rows, each with
// an id column and a name column, one selected row, and the clicks and keys turned into the
// seven item operations each list answers for its kind of item.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "resedit/OSIResDependentWindow.h"

class OSIResListWindow : public OSIResDependentWindow {
public:
    static constexpr uint16_t kTemplate = 9001;
    static constexpr int32_t kRowHeight = 14;
    // The id column's width; the separator lies at this offset, the name column starts after.
    static constexpr int32_t kIdWidth = 63;
    // A mouse-down this soon after the window's previous mouse event opens the row.
    static constexpr float kDoubleClick = 0.25f;
    enum : int32_t { kListArea = 0, kScrollBar = 1 };

    // Closes every window and dialog opened from this one.
    ~OSIResListWindow() override;

    // The selection held within the rows, the bar's range and the offset taken back from it.
    void UpdateScroll();
    void DrawItems();

    virtual int32_t CountItems() { return 0; }
    virtual void GetItem(int32_t row, int32_t* id, OSIString* name);
    virtual void OpenItem(OSIRect& rowRect, int32_t row) { (void)rowRect, (void)row; }
    virtual void EditItemName(OSIEvent& event, OSIRect& rowRect, int32_t row) {
        (void)event, (void)rowRect, (void)row;
    }
    virtual void EditItemID(OSIEvent& event, OSIRect& rowRect, int32_t row) {
        (void)event, (void)rowRect, (void)row;
    }
    virtual void NewItem() {}
    virtual void DeleteItem(int32_t row) { (void)row; }

    void MouseEvent(OSIEvent& event) override;
    bool EnterKey(OSIEvent& event) override;
    void KeyDown(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;
    void Resized(OSIEvent* event) override;
    void Draw(OSIEvent& event) override;

    int32_t Selected() const { return selected_; }
    void SetSelected(int32_t row) { selected_ = row; }
    int32_t ScrollOffset() const { return scroll_; }
    // The list area (control 0's rectangle).
    OSIRect ListArea() const;
    // Row i's rectangle at the current offset, uncut by the list area.
    OSIRect RowRect(int32_t row) const;
    // Whether the row names an item.
    bool HasItem(int32_t row) { return row >= 0 && row < CountItems(); }

protected:
    // Closes when any of the keys goes away.
    explicit OSIResListWindow(std::initializer_list<const void*> keys = {});
    // Subclass constructors end here: selection and scroll range brought up to date, the
    // title set, the window shown.
    void Open(const OSIString& title);
    // The rectangle of a dialog laid over a row's name column (or its id column), grown by 2
    // pixels and in screen coordinates.
    OSIRect NameCell(const OSIRect& rowRect);
    OSIRect IdCell(const OSIRect& rowRect);
    void Forget() override {}

private:
    float lastMouse_;
    int32_t selected_ = 0;
    int32_t scroll_ = 0;
};
