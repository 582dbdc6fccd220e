// The hierarchical pop-up menu: the chain of open menus, sub-menus opened and closed by the
// pointer, and the numbers that stand for sub-lists in the 32-bit item values.
#include "ui/popups/OSIPopUpHMenu.h"

#include <algorithm>
#include <map>
#include <new>

#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIScreen.h"
#include "platform/windows/OSISharedPictures.h"
#include "ui/popups/OSIMenuRows.h"

// The result of the current Run, written at the release. It is static because the release is
// handled by the root while the choice may belong to a sub-menu.
int32_t OSIPopUpHMenu::sChosen = -1;
const OSIStringList* OSIPopUpHMenu::sChosenList = nullptr;
OSIPopUpHMenu* OSIPopUpHMenu::sRoot = nullptr;
// The deepest open menu. Each constructor sets it as its last step, and CloseSubMenu moves it back
// up before deleting, so that it does not point at a deleted menu.
OSIPopUpHMenu* OSIPopUpHMenu::sInnermost = nullptr;

namespace {

constexpr int32_t kItemHeight = kOSIMenuItemHeight;

// Holds the lists' addresses without owning them. Numbers start at 1 because an item value of 0
// means no sub-list.
struct SubLists {
    std::map<int32_t, const OSIStringList*> byId;
    int32_t next = 1;
};
SubLists& Table() {
    static SubLists t;
    return t;
}

OSIRect R(int l, int t, int r, int b) {
    OSIRect rect;
    rect.Set(l, t, r, b);
    return rect;
}

} // namespace

// Lists are matched by address, not by content. Numbers are not reused: after lists 1 and 2,
// forgetting the first and asking for it again gives 3, so an item still holding 1 finds nothing.
int32_t OSIPopUpHMenu::SubListId(const OSIStringList* list) {
    if (!list) return 0;
    SubLists& t = Table();
    for (const auto& [id, l] : t.byId)
        if (l == list) return id;
    const int32_t id = t.next++;
    t.byId[id] = list;
    return id;
}

const OSIStringList* OSIPopUpHMenu::SubList(int32_t id) {
    const auto it = Table().byId.find(id);
    return it == Table().byId.end() ? nullptr : it->second;
}

// Going on from the iterator that erase returns keeps the loop valid after a removal.
void OSIPopUpHMenu::ForgetSubList(const OSIStringList* list) {
    auto& byId = Table().byId;
    for (auto it = byId.begin(); it != byId.end();)
        it = it->second == list ? byId.erase(it) : std::next(it);
}

int32_t OSIPopUpHMenu::Run(OSIPoint point, const OSIStringList* list,
                           const OSIStringList** chosen) {
    // Cleared first, so a menu that cannot be built returns -1 and a null list rather than the
    // previous result.
    sChosen = -1;
    sChosenList = nullptr;
    sInnermost = nullptr;
    sRoot = Create(point, list, nullptr);
    if (sRoot) {
        sRoot->Track();
        // The destructor closes the open sub-menus from here down; sInnermost then still names the
        // root, so it has to be cleared as well.
        delete sRoot;
        sRoot = nullptr;
        sInnermost = nullptr;
    }
    if (chosen) *chosen = sChosenList;
    return sChosen;
}

OSIPopUpHMenu* OSIPopUpHMenu::Create(OSIPoint point, const OSIStringList* list,
                                     const OSIRect* anchor) {
    return OSICreate<OSIPopUpHMenu>(point, list, anchor);
}

// A missing or empty list throws before anything is laid out or shown. The anchor, the parent's
// row in global coordinates, is copied because the caller's rectangle is a local variable.
OSIPopUpHMenu::OSIPopUpHMenu(OSIPoint point, const OSIStringList* list, const OSIRect* anchor)
    : list_(list) {
    if (!list_) throw 0;
    if (anchor) anchor_ = *anchor;
    itemCount_ = list_->Count();
    if (itemCount_ < 1) throw 0;
    Layout(point);
    Show(true);
    OSIUpdateWindow(this);
    sInnermost = this;
}

OSIPopUpHMenu::~OSIPopUpHMenu() {
    // Deleting a sub-menu runs this destructor in turn, so the whole chain below goes with it.
    CloseSubMenu();
}

void OSIPopUpHMenu::Layout(OSIPoint point) {
    BeginDraw();
    const OSIMenuColumns c = OSIMeasureMenu(*this, *list_, itemCount_);
    markWidth_ = c.mark;
    labelWidth_ = c.label;
    suffixWidth_ = c.suffix;
    rowsHeight_ = c.height;
    arrowWidth_ = 0;
    // One item with a sub-list is enough to reserve the arrow column, so the walk stops there.
    OSIWalkMenuRows(*list_, itemCount_, 0, [&](const OSIMenuRow& row) {
        if (!row.IsSeparator() && list_->GetItemValue(row.item) != 0) arrowWidth_ = 16;
        return arrowWidth_ != 0;
    });
    EndDraw();
    OSIPoint size;
    size.Set(markWidth_ + labelWidth_ + suffixWidth_ + arrowWidth_, rowsHeight_ + 4);
    SetSize(size);
    const OSIPoint screen = OSIGetScreenSize();
    // Keeps the bottom edge at least 24 pixels above the screen's end: a menu 60 high asked for at
    // 420 on a 480-line screen moves up to 396.
    if (point.v + size.v > screen.v - 24) point.v = int16_t(screen.v - 24 - size.v);
    MoveTo(point);
}

void OSIPopUpHMenu::Draw(OSIEvent&) {
    const OSIPoint size = GetSize();
    const int w = size.h, h = size.v;
    ClipRect(nullptr);
    OSIDrawMenuFrame(*this, w, h);
    const OSIRect area = R(2, 2, w - 2, h - 2);
    ClipRect(&area);
    const OSIMenuColumns columns{markWidth_, labelWidth_, suffixWidth_, rowsHeight_};
    // The rows start at 2, below the frame. FindItem, InvertItem and OpenSubMenu use the same 2,
    // and all four have to change together.
    OSIWalkMenuRows(*list_, itemCount_, 2, [&](const OSIMenuRow& row) {
        OSIDrawMenuRow(*this, row, columns, w);
        if (!row.IsSeparator() && list_->GetItemValue(row.item) != 0) {
            const int x = 1 + markWidth_ + labelWidth_ + suffixWidth_, t = row.top;
            DrawImage(OSIGetControlBitmap(), R(0, 80, 10, 90), R(x + 3, t + 2, x + 13, t + 12));
        }
        return false;
    });
    // The rows have just been drawn plain, so the highlight must be inverted again; with -1
    // nothing happens.
    InvertItem(highlighted_);
}

int32_t OSIPopUpHMenu::FindItem(OSIPoint point) {
    const OSIPoint size = GetSize();
    if (!point.InRect(R(0, 2, size.h, size.v - 2))) return -1;
    return OSIMenuChoiceAt(*list_, itemCount_, 2, point, size.h);
}

// Inversion is its own undo: a second call for the same choice removes the highlight, so calls
// have to be paired with changes of highlighted_.
void OSIPopUpHMenu::InvertItem(int32_t choice) {
    OSIMenuRow row;
    if (!OSIFindMenuChoice(*list_, itemCount_, 2, choice, &row)) return;
    const OSIPoint size = GetSize();
    const OSIRect area = R(2, 2, size.h - 2, size.v - 2);
    ClipRect(&area);
    InvertRect(R(2, row.top, size.h - 2, row.top + kItemHeight));
}

// Reports only whether the innermost menu has a highlighted item, as 0 or -1. The actual choice
// number travels through sChosen.
int32_t OSIPopUpHMenu::GetChoice() {
    const OSIPopUpHMenu* m = sInnermost;
    return m && m->highlighted_ >= 0 && m->highlighted_ < m->itemCount_ ? 0 : -1;
}

// Asks the deepest menu first, so a sub-menu wins where it overlaps its parent. A sub-menu also
// claims its anchor, the parent row that opened it; otherwise resting on that row would make the
// parent the target and close and reopen the sub-menu at each drag.
OSIPopUpHMenu* OSIPopUpHMenu::FindMenuAt(OSIPoint global) {
    if (subMenu_)
        if (OSIPopUpHMenu* m = subMenu_->FindMenuAt(global)) return m;
    if (global.InRect(anchor_) || global.InRect(GetFrameRect())) return this;
    return nullptr;
}

const OSIStringList* OSIPopUpHMenu::SubListOf() const {
    return subMenu_ ? subMenu_->list_ : nullptr;
}

void OSIPopUpHMenu::OpenSubMenu() {
    OSIMenuRow row;
    if (!OSIFindMenuChoice(*list_, itemCount_, 2, highlighted_, &row)) return;
    const int32_t value = list_->GetItemValue(row.item);
    if (value == 0) return;
    const OSIPoint size = GetSize();
    const int32_t t = row.top;
    OSIPoint at;
    // Starts the sub-menu 5 pixels inside the parent's right edge, level with the row.
    at.Set(size.h - 5, t);
    LocalToGlobal(at);
    OSIPoint topLeft, bottomRight;
    topLeft.Set(1, t);
    bottomRight.Set(size.h - 1, t + kItemHeight);
    LocalToGlobal(topLeft);
    LocalToGlobal(bottomRight);
    const OSIRect anchor = R(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
    // An unknown number, or an empty sub-list, opens nothing.
    subMenu_ = Create(at, SubList(value), &anchor);
    // A mouse-down goes to sInnermost, by now the new menu, so it looks for an item under the
    // event's point without waiting for a drag.
    if (subMenu_ && sRoot) sRoot->SendEvent(kOSIMouseDown);
}

void OSIPopUpHMenu::CloseSubMenu() {
    if (!subMenu_) return;
    if (sInnermost == subMenu_ || !sInnermost) sInnermost = this;
    // The innermost may lie deeper still; it falls back to this menu with the chain.
    for (OSIPopUpHMenu* m = subMenu_; m; m = m->subMenu_)
        if (sInnermost == m) sInnermost = this;
    delete subMenu_;
    subMenu_ = nullptr;
}

void OSIPopUpHMenu::MouseEvent(OSIEvent& event) {
    if (event.what == kOSIMouseDown || event.what == kOSIMouseDragged) {
        // The point arrives in this window's coordinates, but the target may be another menu, so
        // it goes through global coordinates and then into the target's own.
        OSIPoint global = event.where;
        LocalToGlobal(global);
        OSIPopUpHMenu* target = sInnermost;
        // A drag can go back to a parent menu; over no menu at all, the innermost stays the target
        // and loses its highlight.
        if (event.what == kOSIMouseDragged)
            if (OSIPopUpHMenu* found = FindMenuAt(global)) target = found;
        if (!target) return;
        // Taken before the sub-menu is closed, and compared by list rather than by window, so
        // reopening the same sub-list does not count as a change.
        const OSIStringList* before = target->SubListOf();
        target->CloseSubMenu();
        target->BeginDraw();
        target->InvertItem(target->highlighted_);
        OSIPoint local = global;
        target->GlobalToLocal(local);
        target->highlighted_ = target->FindItem(local);
        target->InvertItem(target->highlighted_);
        target->EndDraw();
        target->OpenSubMenu();
        if (target->SubListOf() != before) OSIUpdateWindow(nullptr);
    } else if (event.what == kOSIMouseUp) {
        OSIPopUpHMenu* m = sInnermost;
        if (m && m->highlighted_ >= 0 && m->highlighted_ < m->itemCount_) {
            // An even number of inversions leaves the item highlighted as it was.
            for (int i = 0; i < 4; ++i) {
                m->BeginDraw();
                m->InvertItem(m->highlighted_);
                m->EndDraw();
                OSIShowScreen(); // each step of the blink reaches the screen before the pause
                OSIDelay(4);
            }
            // A choice number has meaning only within its own list, so both are stored. If a
            // sub-menu is open with nothing highlighted in it, the release gives -1, even over the
            // parent's row.
            sChosen = m->highlighted_;
            sChosenList = m->list_;
        } else {
            sChosen = -1;
            sChosenList = nullptr;
        }
    }
}
