// OSIPopUpMenu: the one-level pop-up menu. Items come from the caller's string list in the
// menu-item text convention; the result is the chosen item's choice number or -1.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "ui/popups/OSIPopUpWindow.h"

class OSIEvent;
class OSIStringList;

class OSIPopUpMenu : public OSIPopUpWindow {
public:
    static constexpr int32_t kItemHeight = 14;
    static constexpr int32_t kSeparatorHeight = 8;
    static constexpr int32_t kMaxVisibleHeight = 500;

    // Opens the menu with its content's top-left corner at the global point (which receives
    // the position used), tracks it and closes it. -1 when nothing was chosen or the menu
    // could not be built (no list, an empty list, no window). The list stays the caller's.
    static int32_t Run(OSIPoint& point, const OSIStringList* list, int32_t minimumWidth);

    // Throws when the list is null or empty, or the window cannot be built.
    OSIPopUpMenu(OSIPoint& point, const OSIStringList* list, int32_t minimumWidth);
    ~OSIPopUpMenu() override;

    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    int32_t GetChoice() override { return choice_ >= 0 ? choice_ : -1; }

    // Choice number under a content point, or -1.
    int32_t FindItem(OSIPoint point);
    // Inverts the row of the choice number; nothing for a number that names no item.
    void InvertItem(int32_t choice);

    int32_t MarkWidth() const { return markWidth_; }
    int32_t LabelWidth() const { return labelWidth_; }
    int32_t SuffixWidth() const { return suffixWidth_; }
    int32_t TotalHeight() const { return totalHeight_; }
    int32_t VisibleHeight() const { return visibleHeight_; }
    int32_t ScrollOffset() const { return scrollOffset_; }

private:
    void Layout(OSIPoint& point, int32_t minimumWidth);
    void AutoScroll(OSIEvent& event);
    OSIRect ItemArea();

    const OSIStringList* list_ = nullptr;
    int32_t markWidth_ = 0;
    int32_t labelWidth_ = 0;
    int32_t suffixWidth_ = 0;
    float lastScrollTime_ = 0;
    int32_t scrollOffset_ = 0;
    int32_t totalHeight_ = 0;
    int32_t visibleHeight_ = 0;
    int32_t itemCount_ = 0;
    int32_t choice_ = -1;
};
