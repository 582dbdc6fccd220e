// OSIPopUpHMenu: the pop-up menu whose items may open sub-menus to any depth. An item whose
// value is not 0 opens the sub-list that value names (see SubListId); the result is a choice
// number together with the list it belongs to.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "ui/popups/OSIPopUpWindow.h"

class OSIEvent;
class OSIStringList;

class OSIPopUpHMenu : public OSIPopUpWindow {
public:
    // Opens the root menu at the global point, tracks it with its sub-menus and closes them
    // all. Returns the choice number and stores its list into chosen, or -1 and null.
    static int32_t Run(OSIPoint point, const OSIStringList* list,
                       const OSIStringList** chosen);
    // A menu, or null when it cannot be built (no list, an empty list, no window).
    static OSIPopUpHMenu* Create(OSIPoint point, const OSIStringList* list,
                                 const OSIRect* anchor);

    // Item values are 32 bits, too narrow for a list's address: a caller stores this
    // non-zero number of the sub-list instead (SetItemValue); the same list keeps its number.
    static int32_t SubListId(const OSIStringList* list);
    // The list of a number, or null for 0 and numbers never given or forgotten.
    static const OSIStringList* SubList(int32_t id);
    // Drops the list's number; callers forget a sub-list before they free it.
    static void ForgetSubList(const OSIStringList* list);

    OSIPopUpHMenu(OSIPoint point, const OSIStringList* list, const OSIRect* anchor);
    ~OSIPopUpHMenu() override;

    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    int32_t GetChoice() override;

    int32_t FindItem(OSIPoint point);
    void InvertItem(int32_t choice);
    OSIPopUpHMenu* GetSubMenu() const { return subMenu_; }
    int32_t Highlighted() const { return highlighted_; }
    int32_t MarkWidth() const { return markWidth_; }
    int32_t SuffixWidth() const { return suffixWidth_; }
    int32_t ArrowWidth() const { return arrowWidth_; }

private:
    void Layout(OSIPoint point);
    OSIPopUpHMenu* FindMenuAt(OSIPoint global);
    void OpenSubMenu();
    void CloseSubMenu();
    const OSIStringList* SubListOf() const;

    const OSIStringList* list_ = nullptr;
    int32_t highlighted_ = -1;
    OSIRect anchor_;
    OSIPopUpHMenu* subMenu_ = nullptr;
    int32_t markWidth_ = 0;
    int32_t labelWidth_ = 0;
    int32_t suffixWidth_ = 0;
    int32_t arrowWidth_ = 0;
    int32_t rowsHeight_ = 0;
    int32_t itemCount_ = 0;

    static int32_t sChosen;
    static const OSIStringList* sChosenList;
    static OSIPopUpHMenu* sRoot;
    static OSIPopUpHMenu* sInnermost;
};
