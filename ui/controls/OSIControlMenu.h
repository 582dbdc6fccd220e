// The menu button (MENU) and the arrow pop-up (ARPU): controls whose press opens the plain
// pop-up menu over a string list they own, in the menu-item form (mark, label, "#", suffix).
#pragma once
#include <memory>

#include "platform/types/OSIStringList.h"
#include "ui/controls/OSIControl.h"

// A push-button face showing the current choice's label; the menu opens below it with the
// current choice marked. The value is a choice number (separators not counted).
class OSIControlMenu : public OSIControl {
public:
    // third: the STRN resource of the items (0: an empty list the window fills).
    OSIControlMenu(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                   int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    void SetItemMark(int32_t choice, bool on) override;
    void SetAllMarks(bool on) override;
    // Tag 0 gives 0, tag 1 the item count, tag 2 the current choice.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Tag 2 sets the choice; tag 4 appends an item text (null empties the list).
    void SetValue(int16_t tag, int16_t format, const void* in) override;

    const OSIStringList& Items() const { return *items_; }

private:
    int16_t current_ = 0;
    std::unique_ptr<OSIStringList> items_;
};

// A caption that opens the menu at its bottom-left corner the moment the mouse goes down. Its
// value is the position of the item chosen last over all items (separators counted), or -1;
// every opening is reported as a change. Its kind code is MENU.
class OSIControlArrowPopUp : public OSIControl {
public:
    OSIControlArrowPopUp(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                         int32_t flags, int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    void SetItemMark(int32_t choice, bool on) override;
    void SetAllMarks(bool on) override;
    // Tags 0 and 1 give 0, tag 2 the value; others write nothing.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Tag 2 sets the value (low 16 bits); tag 4 appends an item text (null empties the list).
    void SetValue(int16_t tag, int16_t format, const void* in) override;

    const OSIStringList& Items() const { return *items_; }

private:
    int16_t value_ = 0;
    std::unique_ptr<OSIStringList> items_;
};
